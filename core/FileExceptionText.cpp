/*
 * Maps file exception cause codes to fixed sentences by table index and shows the matching
 * sentence in a message box.
 */
#include "core/FileExceptionText.h"

#include "platform/base/FileException.h"
#include "platform/base/MessageBox.h"

#include <iterator>

namespace {

const char* const kSentences[] = {
    "No error occurred.",
    "An unspecified error occurred.",
    "The file could not be located.",
    "All or part of the path is invalid.",
    "The permitted number of open files was exceeded.",
    "The file could not be accessed.",
    "There was an attempt to use an invalid file handle.",
    "The current working directory cannot be removed.",
    "There are no more directory entries.",
    "There was an error trying to set the file pointer.",
    "There was a hardware error.",
    "SHARE.EXE was not loaded, or a shared region was locked.",
    "There was an attempt to lock a region that was already locked.",
    "The disk is full.",
    "The end of file was reached.",
};

} // namespace

const char* GetFileExceptionText(int cause)
{
    // Negative codes and codes past the fifteen entries give null instead of reading outside the
    // table.
    if (cause < 0 || cause >= static_cast<int>(std::size(kSentences)))
        return nullptr;
    return kSentences[cause];
}

void ReportFileException(const CFileException& error)
{
    const char* text = GetFileExceptionText(error.m_cause);
    // A cause without a sentence falls back to the sentence indexed by
    // CFileException::genericException.
    AfxMessageBox(text ? text : GetFileExceptionText(CFileException::genericException), MB_OK);
}
