/*
 * Answers each kind of question from its own queue, filled by the Answer calls and taken oldest
 * first. Every question is recorded before its answer is looked up. A question whose queue is
 * empty counts as unanswered and gets the cancelling answer.
 */
#include "platform/ui/ScriptedPrompt.h"

#include "platform/ui/QtString.h"

#include <QPrinter>

#include <utility>

namespace {

// Moves the oldest entry into value; returns false and leaves value untouched when the queue is
// empty.
template <typename T> bool Take(std::deque<T>& queue, T& value)
{
    if (queue.empty())
        return false;
    value = queue.front();
    queue.pop_front();
    return true;
}

} // namespace

int CScriptedPrompt::MessageBox(QWidget*, const CString& text, const CString& caption, UINT type)
{
    m_questions.push_back(Question{Kind::Box, text, caption, type, {}, {}});
    int answer = 0;
    if (Take(m_boxes, answer))
        return answer;
    ++m_unanswered;
    // The box's type decides which button the cautious answer is.
    return CautiousAnswer(type);
}

bool CScriptedPrompt::ChooseFiles(QWidget*, const CFileDialogRequest& request, CStringList& paths)
{
    m_questions.push_back(Question{Kind::Files, request.title, {}, 0, request, {}});
    CStringList answer;
    if (!Take(m_files, answer)) {
        ++m_unanswered;
        return false;
    }
    paths = answer;
    // A scripted empty list uses up its entry and cancels without counting as unanswered; the same
    // holds for the empty folder and printer answers below.
    return !paths.IsEmpty();
}

bool CScriptedPrompt::ChooseFolder(QWidget*, const CFolderRequest& request, CString& folder)
{
    Question question;
    question.kind = Kind::Folder;
    question.text = request.title;
    question.folder = request;
    m_questions.push_back(std::move(question));
    CString answer;
    if (!Take(m_folders, answer)) {
        ++m_unanswered;
        return false;
    }
    if (answer.IsEmpty())
        return false;
    folder = answer;
    return true;
}

// The initial colour is ignored; color is written only when an answer is queued.
bool CScriptedPrompt::ChooseColor(QWidget*, COLORREF, COLORREF& color)
{
    m_questions.push_back(Question{Kind::Color, {}, {}, 0, {}, {}});
    if (!Take(m_colors, color)) {
        ++m_unanswered;
        return false;
    }
    return true;
}

bool CScriptedPrompt::ChoosePrinter(QWidget*, QPrinter& printer)
{
    m_questions.push_back(Question{Kind::Printer, {}, {}, 0, {}, {}});
    CString path;
    if (!Take(m_printers, path)) {
        ++m_unanswered;
        return false;
    }
    if (path.IsEmpty())
        return false;
    // The scripted printer prints to a PDF at the given path, so a test can look at the printout
    // without a real device.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQString(path));
    return true;
}
