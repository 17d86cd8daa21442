/*
 * Holds the installed prompt in a file-level pointer, falling back to a static CDialogPrompt, and
 * routes the base layer's message boxes through whichever prompt is current at each call.
 */
#include "platform/ui/Prompt.h"

#include "platform/ui/DialogPrompt.h"

namespace {

CPrompt* g_installed = nullptr;

} // namespace

int CautiousAnswer(UINT type)
{
    // This reads the same button bits that CDialogPrompt selects with its kButtonsMask.
    switch (type & 0x0F) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

CPrompt& GetPrompt()
{
    static CDialogPrompt dialogs;
    return g_installed ? *g_installed : dialogs;
}

CPrompt* SetPrompt(CPrompt* prompt)
{
    CPrompt* previous = g_installed;
    g_installed = prompt;
    return previous;
}

MessageBoxHandler InstallPromptMessageBoxHandler()
{
    return SetMessageBoxHandler([](const CString& text, UINT type) {
        // GetPrompt is called for each box, so a prompt installed later is used; there is no
        // parent, and the empty caption brings in the program's name.
        return GetPrompt().MessageBox(nullptr, text, CString(), type);
    });
}
