/*
 * Tests the prompt layer that asks message boxes and file, folder, colour and printer dialogs. A
 * scripted prompt returns queued answers and records each question in the order asked. With no
 * answer queued it gives the answer that changes nothing. CScopedPrompt makes a prompt the one
 * GetPrompt returns. The dialog-backed prompt shows real Qt widgets, and its filter conversion is
 * checked against a real QFileDialog. Real boxes run their own loop, so timers find the active
 * modal widget and answer or close it.
 */
#include "platform/ui/Prompt.h"
#include "Artifacts.h"

#include "platform/ui/DialogPrompt.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/Eventually.h"

#include "platform/base/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Puts the test main's failing handler back after a test routed boxes elsewhere.
class MessageBoxRoute
{
public:
    // Keeps the handler that InstallPromptMessageBoxHandler hands back, so the destructor can
    // restore it however the test ends.
    MessageBoxRoute() : m_previous(InstallPromptMessageBoxHandler()) {}
    ~MessageBoxRoute() { SetMessageBoxHandler(m_previous); }

private:
    MessageBoxHandler m_previous;
};

// The title becomes the recorded text of a folder question and names it in an unscripted failure.
CFolderRequest DownFolderRequest()
{
    CFolderRequest request;
    request.title = "Select down folder";
    return request;
}

} // namespace

TEST(PromptTest, AfxMessageBoxIsAnsweredByTheInstalledPrompt)
{
    // The route must outlive the scope and the box, so it is declared first and destroyed last.
    MessageBoxRoute route;
    CScriptedPrompt prompt;
    CScopedPrompt scope(prompt);
    // The one queued answer is consumed by the one box, so Unanswered ends at zero.
    prompt.AnswerBox(IDYES);
    EXPECT_EQ(AfxMessageBox("Really delete group?", MB_YESNO | MB_ICONQUESTION), IDYES);
    ASSERT_EQ(prompt.Questions().size(), 1u);
    EXPECT_EQ(prompt.Questions()[0].text, "Really delete group?");
    EXPECT_EQ(prompt.Questions()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(prompt.Unanswered(), 0);
}

TEST(PromptTest, UnscriptedQuestionsGetTheCautiousAnswer)
{
    // Called directly rather than through GetPrompt, so no scope is installed.
    CScriptedPrompt prompt;
    const struct
    {
        UINT type;
        int answer;
    } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL}};
    for (const auto& c : cases)
        EXPECT_EQ(prompt.MessageBox(nullptr, "?", "", c.type | MB_ICONSTOP), c.answer) << c.type;
    CStringList files;
    CString folder = "kept";
    COLORREF color = RGB(1, 2, 3);
    EXPECT_FALSE(prompt.ChooseFiles(nullptr, CFileDialogRequest{}, files));
    EXPECT_FALSE(prompt.ChooseFolder(nullptr, DownFolderRequest(), folder));
    EXPECT_FALSE(prompt.ChooseColor(nullptr, 0, color));
    // A declined dialog leaves its output argument as it was.
    EXPECT_EQ(folder, "kept");
    EXPECT_EQ(color, RGB(1, 2, 3));
    // Four boxes and three dialogs went unanswered: seven.
    EXPECT_EQ(prompt.Unanswered(), 7);
}

TEST(PromptTest, ScriptedDialogsReturnTheirAnswers)
{
    CScriptedPrompt prompt;
    CScopedPrompt scope(prompt);
    CStringList chosen;
    chosen.AddTail("/tmp/a.wav");
    chosen.AddTail("/tmp/b.wav");
    prompt.AnswerFiles(chosen);
    prompt.AnswerFolder("/tmp/down");
    prompt.AnswerColor(RGB(10, 20, 30));
    CFileDialogRequest request;
    request.initialName = "*.wav";
    request.filter = "wav Files (*.wav) | *.wav | All Files (*.*) | *.* ||";
    request.multiple = true;
    CStringList files;
    ASSERT_TRUE(GetPrompt().ChooseFiles(nullptr, request, files));
    EXPECT_EQ(files.GetCount(), 2);
    EXPECT_EQ(files.GetTail(), "/tmp/b.wav");
    CString folder;
    ASSERT_TRUE(GetPrompt().ChooseFolder(nullptr, DownFolderRequest(), folder));
    EXPECT_EQ(folder, "/tmp/down");
    COLORREF color = 0;
    ASSERT_TRUE(GetPrompt().ChooseColor(nullptr, 0, color));
    EXPECT_EQ(color, RGB(10, 20, 30));
    // The file question keeps its whole request. The folder question's text is the request title.
    EXPECT_EQ(prompt.Questions()[0].file.filter, request.filter);
    EXPECT_EQ(prompt.Questions()[1].text, "Select down folder");
}

TEST(PromptTest, ScriptedPrinterPrintsToPdf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    CScriptedPrompt prompt;
    prompt.AnswerPrinter(CString(pdf.toStdString()));
    // The empty answer queued second makes the second ChoosePrinter return false.
    prompt.AnswerPrinter("");
    QPrinter printer;
    ASSERT_TRUE(prompt.ChoosePrinter(nullptr, printer));
    {
        // The painter ends when this block closes, which finishes the PDF before its size is read.
        QPainter painter(&printer);
        painter.drawText(100, 100, QStringLiteral("From : somebody"));
    }
    EXPECT_GT(QFile(pdf).size(), 0);
    QPrinter cancelled;
    EXPECT_FALSE(prompt.ChoosePrinter(nullptr, cancelled));
}

TEST(PromptTest, FilterIsConvertedToQtForm)
{
    const struct
    {
        const char* filter;
        std::string qt;
    } cases[] = {
        {"wav Files (*.wav) | *.wav | All Files (*.*) | *.* ||", "wav Files (*.wav);;All Files (*)"},
        {"Skins|*.skn;*.ini||", "Skins (*.skn *.ini)"},
        {"Skins (*.skn;*.ini)|*.skn;*.ini||", "Skins (*.skn *.ini)"},
        {"Everything|*.*||", "Everything (*)"},
        {"Texts and all|*.txt;*.*||", "Texts and all (*.txt *)"},
        {"Skin (default)|*.skn||", "Skin (default) (*.skn)"},
        {"", ""},
    };
    // Each "description|pattern" pair is trimmed, and ";" becomes a space. "*.*" becomes "*", so
    // "Everything|*.*||" gives "Everything (*)". The patterns are appended in parentheses unless
    // the description already ends with them.
    for (const auto& c : cases)
        EXPECT_EQ(CDialogPrompt::FileFilterToQt(c.filter).toStdString(), c.qt) << c.filter;
}

TEST(PromptTest, AllFilesListsNamesWithoutADot)
{
    QTemporaryDir dir;
    for (const char* name : {"README", "notes.txt", "song.wav"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The file dialog as the real prompt builds it, choosing "All Files".
    QFileDialog dialog(nullptr, QString(), dir.path(),
                       CDialogPrompt::FileFilterToQt("wav Files (*.wav)|*.wav|All Files (*.*)|*.*||"));
    // The non-native dialog builds a QFileSystemModel child, which findChild can then reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ASSERT_EQ(dialog.nameFilters().size(), 2);
    // The last filter is "All Files (*)". Its "*" also matches README, which has no dot.
    dialog.selectNameFilter(dialog.nameFilters().last());
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const auto listed = [&] {
        QStringList names;
        const QModelIndex folder = model->index(dir.path());
        for (int row = 0; row < model->rowCount(folder); ++row)
            names << model->index(row, 0, folder).data().toString();
        names.sort();
        return names.join(QLatin1Char(' ')).toStdString();
    };
    const std::string all = "README notes.txt song.wav";
    // QFileSystemModel fills its rows in the background, so the listing is awaited before it is
    // compared.
    Eventually([&] { return listed() == all; });
    EXPECT_EQ(listed(), all);
    dialog.selectNameFilter(dialog.nameFilters().first());
    Eventually([&] { return listed() == "song.wav"; });
    EXPECT_EQ(listed(), "song.wav") << "the other filter still filters";
}

TEST(PromptTest, RealBoxShowsTextAndReturnsTheClickedButton)
{
    MessageBoxRoute route;
    CDialogPrompt real;
    CScopedPrompt scope(real);
    QString shownText;
    QString shownTitle;
    // The box runs its own loop; a timer finds it and clicks "No".
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shownText = box->text();
        shownTitle = box->windowTitle();
        SaveArtifact(*box, QStringLiteral("prompt-real-message-box"));
        box->button(QMessageBox::No)->click();
    });
    // Polls every 10 ms until the box is modal; it can only be reached from inside the box's own
    // loop.
    poll.start(10);
    const int answer = AfxMessageBox("Current message will be cleared.\r\n\r\nContinue?", MB_YESNO);
    EXPECT_EQ(answer, IDNO);
    // The "\r\n" line breaks reach the box as "\n".
    EXPECT_EQ(shownText, QStringLiteral("Current message will be cleared.\n\nContinue?"));
    EXPECT_EQ(shownTitle, QStringLiteral("Tandemwisp"));
}

TEST(PromptTest, AQuestionNoTestScriptedFailsTheTestAtOnce)
{
    // Were a real dialog to come up, this closes it, so the check below
    // fails instead of waiting for a user.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The closer waits 500 ms, so a dialog wrongly shown is closed instead of blocking the test.
    closer.start(500);
    // Static because a statement inside EXPECT_NONFATAL_FAILURE cannot use non-static locals.
    static int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = GetPrompt().MessageBox(nullptr, "Continue?", "", MB_OKCANCEL),
                            "unscripted message box: Continue?");
    // For MB_OKCANCEL the unscripted answer is IDCANCEL, even though the failure has already been
    // reported.
    EXPECT_EQ(answer, IDCANCEL) << "the answer that changes nothing";
    EXPECT_NONFATAL_FAILURE(
        {
            CFileDialogRequest request;
            request.title = "Attach";
            CStringList files;
            EXPECT_FALSE(GetPrompt().ChooseFiles(nullptr, request, files));
        },
        "unscripted file dialog: Attach");
    EXPECT_NONFATAL_FAILURE(
        {
            CString folder;
            GetPrompt().ChooseFolder(nullptr, DownFolderRequest(), folder);
        },
        "unscripted folder dialog");
    EXPECT_NONFATAL_FAILURE(
        {
            COLORREF colour = 0;
            GetPrompt().ChooseColor(nullptr, 0, colour);
        },
        "unscripted colour dialog");
}
