#pragma once

#include "platform/ui/Prompt.h"

#include <QString>

// The prompt that shows real Qt dialogs, modal to their parent.
class CDialogPrompt : public CPrompt
{
public:
    int MessageBox(QWidget* parent, const CString& text, const CString& caption, UINT type) override;
    bool ChooseFiles(QWidget* parent, const CFileDialogRequest& request, CStringList& paths) override;
    bool ChooseFolder(QWidget* parent, const CFolderRequest& request, CString& folder) override;
    bool ChooseColor(QWidget* parent, COLORREF initial, COLORREF& color) override;
    bool ChoosePrinter(QWidget* parent, QPrinter& printer) override;

    // "desc | pattern | desc | pattern ||" as Qt's "desc (pattern);;desc (pattern)".
    // "*.*" becomes "*", so that it also lists names without a dot.
    static QString FileFilterToQt(const CString& filter);
    // Line breaks written as "\r\n" shown as one break.
    static QString BoxText(const CString& text);
};
