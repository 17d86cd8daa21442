#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

// The program's user-facing texts by id, in English. A few ids also have a
// Korean text that peers may send in its place; callers that must recognise
// either form (an invitation title, for example) ask for both.

// The English text of id; empty when the table has no such id.
CString LoadString(UINT id);
// Fills text with the English text of id and tells whether the id exists.
BOOL LoadString(CString& text, UINT id);
// The Korean text of id; empty when there is none.
CString LoadKoreanString(UINT id);
bool HasString(UINT id);
