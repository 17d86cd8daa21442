#pragma once

#include "platform/base/Color.h"
#include "platform/base/MessageBox.h"
#include "platform/base/String.h"
#include "platform/base/StringList.h"
#include "platform/base/Types.h"

#include <functional>

class QPrinter;
class QWidget;

// What a file dialog is asked for. The filter is pairs of a description and
// its patterns separated by "|", ending with "||" ("wav Files (*.wav) | *.wav |
// All Files (*.*) | *.* ||").
struct CFileDialogRequest
{
    bool open = true;
    CString title;
    CString initialName;
    CString initialFolder;
    CString filter;
    bool multiple = false;
};

// What the folder picker is asked for.
struct CFolderRequest
{
    CString title;
    // The browse shows this folder at the top and never goes above it; empty
    // for the whole file system.
    CString root;
    CString initialFolder;
    // Whether a status line under the tree says what selChanged says, or
    // names the folder selected when it says nothing.
    bool statusText = false;
    // Asked whenever the selection changes, with the folder selected (empty
    // when none is): whether OK may be pressed, and the status text. Without
    // it any folder may be chosen.
    std::function<bool(const CString& path, CString& status)> selChanged;
};

// The answer that changes nothing, for a box nobody answers: Cancel where the
// box has it, else No, else OK.
int CautiousAnswer(UINT type);

// Every question the program asks the user goes through one prompt object:
// message boxes, yes/no questions, and the file, folder, colour and print
// dialogs. The real one shows Qt dialogs; tests install one that answers from
// a script, so no modal loop ever runs in a test.
class CPrompt
{
public:
    virtual ~CPrompt() = default;

    // The answer is IDOK, IDCANCEL, IDYES or IDNO, by the buttons of type.
    // An empty caption stands for the program's name.
    virtual int MessageBox(QWidget* parent, const CString& text, const CString& caption, UINT type) = 0;
    // TRUE with at least one path when the user chose; FALSE on cancel.
    virtual bool ChooseFiles(QWidget* parent, const CFileDialogRequest& request, CStringList& paths) = 0;
    // TRUE with the folder when the user chose one; FALSE on cancel.
    virtual bool ChooseFolder(QWidget* parent, const CFolderRequest& request, CString& folder) = 0;
    virtual bool ChooseColor(QWidget* parent, COLORREF initial, COLORREF& color) = 0;
    // Sets up printer for the user's choice; FALSE when the user cancelled.
    virtual bool ChoosePrinter(QWidget* parent, QPrinter& printer) = 0;
};

// The prompt in use: the installed one, else the one that shows real dialogs.
CPrompt& GetPrompt();
// Installs prompt (not owned; null restores the real dialogs) and returns the
// one it replaces.
CPrompt* SetPrompt(CPrompt* prompt);

// Routes AfxMessageBox of the layers below the windows through GetPrompt();
// returns the handler it replaces.
MessageBoxHandler InstallPromptMessageBoxHandler();
