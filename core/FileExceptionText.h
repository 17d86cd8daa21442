#pragma once

// The sentence shown to the user for a file exception's cause code 0 to 14;
// null for any other code.
const char* GetFileExceptionText(int cause);

class CFileException;
// Shows the sentence for the exception's cause in a message box with an OK
// button (a generic sentence for a cause without one).
void ReportFileException(const CFileException& error);
