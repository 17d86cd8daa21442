#pragma once

#include "platform/ui/Prompt.h"
#include "platform/ui/ScopedPrompt.h"

#include <deque>
#include <vector>

// A prompt that answers from a script and records every question, for tests.
// A question without a scripted answer is recorded as unanswered and gets the
// cautious answer: Cancel, else No, else OK; dialogs are cancelled.
class CScriptedPrompt : public CPrompt
{
public:
    enum class Kind
    {
        Box,
        Files,
        Folder,
        Color,
        Printer
    };
    struct Question
    {
        Kind kind = Kind::Box;
        CString text;    // box text, dialog title
        CString caption; // box caption
        UINT type = 0;   // box type
        CFileDialogRequest file;
        CFolderRequest folder;
    };

    void AnswerBox(int answer) { m_boxes.push_back(answer); }
    // An empty list cancels the dialog.
    void AnswerFiles(const CStringList& paths) { m_files.push_back(paths); }
    // An empty folder cancels the dialog.
    void AnswerFolder(const CString& folder) { m_folders.push_back(folder); }
    void AnswerColor(COLORREF color) { m_colors.push_back(color); }
    // The printout goes to this PDF file; an empty path cancels the dialog.
    void AnswerPrinter(const CString& pdfPath) { m_printers.push_back(pdfPath); }

    const std::vector<Question>& Questions() const { return m_questions; }
    int Unanswered() const { return m_unanswered; }

    int MessageBox(QWidget* parent, const CString& text, const CString& caption, UINT type) override;
    bool ChooseFiles(QWidget* parent, const CFileDialogRequest& request, CStringList& paths) override;
    bool ChooseFolder(QWidget* parent, const CFolderRequest& request, CString& folder) override;
    bool ChooseColor(QWidget* parent, COLORREF initial, COLORREF& color) override;
    bool ChoosePrinter(QWidget* parent, QPrinter& printer) override;

private:
    std::vector<Question> m_questions;
    int m_unanswered = 0;
    std::deque<int> m_boxes;
    std::deque<CStringList> m_files;
    std::deque<CString> m_folders;
    std::deque<COLORREF> m_colors;
    std::deque<CString> m_printers;
};
