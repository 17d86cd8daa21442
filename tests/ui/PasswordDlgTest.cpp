/*
 * Tests the password dialog in its entry and re-type modes, the once-display notice dialog, and
 * the notice window's size and text cutting. The fixture copies the default skin into a temporary
 * home, set through TANDEMWISP_HOME, makes it the current directory and initialises the program
 * directory, so the dialogs find their button skins. It shows a parent window at (300, 200),
 * against which dialog positions are checked. Run hands each dialog step its turn through
 * OnNextModal and records the prompt question each step raised, or "" when it raised none.
 */
#include "Artifacts.h"
#include "ModalDriver.h"

#include "app/NoticeWnd.h"
#include "app/OnceDisplayDlg.h"
#include "app/PasswordDlg.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Types text into the password field of the dialog shown and presses a button.
void TypeAndPress(QWidget* modal, const char* text, int button)
{
    // Clearing first keeps text from an earlier step out of the entry.
    auto* edit = GetDlgItemAs<QLineEdit>(modal, CPasswordDlg::IDC_PASSWORD);
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::mouseClick(GetDlgItem(modal, button), Qt::LeftButton);
}

} // namespace

// The dialogs' buttons are skinned from the program directory.
class PasswordDlgTest : public ::testing::Test
{
protected:
    // m_homeDir is declared before m_home, so it is built first and its path already exists when
    // it is read here.
    PasswordDlgTest() : m_home("TANDEMWISP_HOME", m_homeDir.Path().c_str())
    {
        std::filesystem::copy(TW_DEFAULT_SKIN_DIR, m_homeDir.Path().c_str(),
                              std::filesystem::copy_options::recursive);
        m_cwd = std::make_unique<ScopedCurrentDir>(m_homeDir.Path());
        InitProgramDirectory();
        m_parent.move(300, 200);
        m_parent.resize(200, 100);
        m_parent.show();
    }

    // Runs the dialog; each step acts on it once the previous one has been
    // answered, and the last one should close it.
    int Run(CPasswordDlg& dlg, std::vector<std::function<void(QWidget*)>> steps)
    {
        // A shared_ptr lets the lambda call itself: each step, once run, registers the step after
        // it.
        auto next = std::make_shared<std::function<void(std::size_t)>>();
        *next = [this, steps, next](std::size_t i) {
            // After the last step nothing more is registered, so a further modal would find no
            // handler.
            if (i >= steps.size())
                return;
            OnNextModal([this, steps, next, i](QWidget* modal) {
                // The question count before the step. If the step raised a question, the newest
                // question's text is recorded; otherwise "" is recorded. m_asked gets one entry
                // per step.
                const std::size_t asked = m_prompt.Questions().size();
                steps[i](modal);
                m_asked.push_back(m_prompt.Questions().size() > asked ? m_prompt.Questions().back().text
                                                                      : "");
                (*next)(i + 1);
            });
        };
        (*next)(0);
        // The lambda holds its own shared_ptr. Clearing it after DoModal breaks that cycle, and
        // any steps left unrun are dropped.
        const int result = dlg.DoModal();
        *next = nullptr;
        return result;
    }

    TempDir m_homeDir;
    ScopedEnv m_home;
    std::unique_ptr<ScopedCurrentDir> m_cwd;
    CScriptedPrompt m_prompt;
    // Installs m_prompt for the fixture's lifetime; it is declared after m_prompt so it is built
    // after it and torn down before it.
    CScopedPrompt m_scopedPrompt{m_prompt};
    QWidget m_parent;
    std::vector<CString> m_asked;
};

TEST_F(PasswordDlgTest, EnterModeTakesAnEntryOfAtMostTenCharacters)
{
    // Mode 1: an empty entry and an 11-character entry are each refused with a question, and the
    // 10-character entry closes the dialog. The dialog stands 50 pixels right of and below the
    // parent and is 210 by 95.
    CPasswordDlg dlg(&m_parent);
    dlg.SetMode(1);
    QPoint at;
    CString title;
    const int result = Run(dlg, {[&](QWidget* modal) {
                                     at = modal->pos();
                                     title = GetWindowText(modal);
                                     SaveArtifact(*modal, "password_dialog");
                                     TypeAndPress(modal, "", IDOK);
                                 },
                                 [](QWidget* modal) { TypeAndPress(modal, "abcdefghijk", IDOK); },
                                 [](QWidget* modal) { TypeAndPress(modal, "abcdefghij", IDOK); }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetEnteredPassword(), "abcdefghij");
    EXPECT_EQ(title, "Enter password.");
    EXPECT_EQ(at, m_parent.pos() + QPoint(50, 50));
    EXPECT_EQ(dlg.size(), QSize(210, 95));
    ASSERT_EQ(m_asked.size(), 3u);
    EXPECT_EQ(m_asked[0], "Enter password.") << "an empty entry keeps the dialog open";
    EXPECT_EQ(m_asked[1], "Enter no more than 10 characters.") << "eleven characters keep it open";
    EXPECT_EQ(m_asked[2], "");
}

TEST_F(PasswordDlgTest, RetypeModeAcceptsOnlyTheSameSpelling)
{
    // Mode 2 compares with the password that was set, and the case counts: "secret" and "Secrets"
    // are both refused. This dialog stands at a 60-pixel offset.
    CPasswordDlg dlg(&m_parent);
    dlg.SetMode(2);
    dlg.SetPassword("Secret");
    QPoint at;
    CString title;
    const int result = Run(dlg, {[&](QWidget* modal) {
                                     at = modal->pos();
                                     title = GetWindowText(modal);
                                     TypeAndPress(modal, "secret", IDOK);
                                 },
                                 [](QWidget* modal) { TypeAndPress(modal, "Secrets", IDOK); },
                                 [](QWidget* modal) { TypeAndPress(modal, "Secret", IDOK); }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(title, "Please re-type the password.");
    EXPECT_EQ(at, m_parent.pos() + QPoint(60, 60)) << "the re-type dialog stands offset from the first";
    EXPECT_EQ(m_asked, (std::vector<CString>{"Password is wrong.", "Password is wrong.", ""}));
}

TEST_F(PasswordDlgTest, CancelClosesWithoutAnyCheck)
{
    for (int mode : {1, 2}) {
        CPasswordDlg dlg(&m_parent);
        dlg.SetMode(mode);
        dlg.SetPassword("x");
        // Cancel with an empty entry returns IDCANCEL in both modes, and no question is asked at
        // all.
        EXPECT_EQ(Run(dlg, {[](QWidget* modal) { TypeAndPress(modal, "", IDCANCEL); }}), IDCANCEL);
    }
    EXPECT_TRUE(m_prompt.Questions().empty());
}

TEST_F(PasswordDlgTest, NoticeShowsItsMessageInRedAndReturnsTheBox)
{
    for (bool tick : {false, true}) {
        COnceDisplayDlg dlg(&m_parent);
        dlg.SetMessage("bob's address is added to addressbook automatically.");
        CString title;
        CString boxText;
        QColor colour;
        OnNextModal([&](QWidget* modal) {
            title = GetWindowText(modal);
            auto* message = GetDlgItemAs<QLabel>(modal, COnceDisplayDlg::IDC_MESSAGE);
            colour = message->palette().color(QPalette::WindowText);
            EXPECT_EQ(message->text(), "bob's address is added to addressbook automatically.");
            auto* box = GetDlgItemAs<QCheckBox>(modal, COnceDisplayDlg::IDC_CHECK);
            boxText = GetWindowText(box);
            if (tick)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 10));
            SaveArtifact(*modal, "notice_dialog");
            QTest::mouseClick(GetDlgItem(modal, IDOK), Qt::LeftButton);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetCheck(), tick ? TRUE : FALSE);
        EXPECT_EQ(title, "Notice");
        EXPECT_EQ(boxText, "Don't show this message again.");
        EXPECT_EQ(colour, QColor(Qt::red));
        // Ok is 59 wide and centred: its left edge is half the width minus 29, and its top is 25
        // above the bottom.
        EXPECT_EQ(GetDlgItem(&dlg, IDOK)->geometry(),
                  QRect(COnceDisplayDlg::kWidth / 2 - 29, COnceDisplayDlg::kHeight - 25, 59, 15));
    }
}

// A notice's text is kept and shown cut in its middle to a bounded number of
// characters, never splitting one (a pair of UTF-16 halves stays whole).
// A notice whose first line is wider than the window may grow: the window
// is made as tall as the wrapped text, so no line is cut off at the top or
// the bottom; so is a notice of one short line, and one repeated with more.
TEST(NoticeTextTest, EveryLineOfTheTextShowsInTheWindow)
{
    const CString names = "No computer could be reached by name, so the message was not delivered to:\n"
                          "NOSUCHPC (2)\nOTHERPC\nTHIRDPC";
    for (const CString& text : {names, CString("Connecting Error")}) {
        SCOPED_TRACE(text.c_str());
        CNoticeWnd notice(nullptr, text);
        // The notice is a local object, so deleting itself on close would destroy it a second
        // time.
        notice.setAttribute(Qt::WA_DeleteOnClose, false);
        notice.show();
        QCoreApplication::processEvents();
        const auto* label = notice.findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_LE(notice.width(), CNoticeWnd::kMaxWidth);
        // The label is at least as tall as its wrapped text needs at its width, so no line is cut
        // off.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        SaveArtifact(notice, text == names ? "notice_every_line" : "notice_one_line");
        // A longer text on a notice that is already shown must still fit in full.
        notice.Repeat(names + "\nFOURTHPC\nFIFTHPC");
        QCoreApplication::processEvents();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

TEST(NoticeTextTest, ALongTextKeepsItsStartAndEndAndWholeCharacters)
{
    const CString emoji = "\xF0\x9F\x98\x80"; // one character, two UTF-16 halves
    CString emojis;
    for (int i = 0; i < 200; ++i)
        emojis += emoji;
    struct Case
    {
        const char* what;
        CString text;
        CString start;
        CString end;
    };
    // A text of exactly kMaxTextCharacters is kept whole; longer ones keep their start and end
    // around "...".
    const Case cases[] = {
        {"short", "Connecting Error", "Connecting Error", "Connecting Error"},
        {"at the bound", CString(CNoticeWnd::kMaxTextCharacters, 'x'), "xxx", "xxx"},
        {"ascii", "start" + CString(5000, 'm') + "end", "startmmm", "mmmend"},
        {"two-byte", CString("\xC3\xA9") + CString(300, 'a') + "\xC3\xA9",
         "\xC3\xA9"
         "aaa",
         "aaa\xC3\xA9"},
        {"surrogate pairs", emojis, emoji + emoji, emoji + emoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CString cut = CNoticeWnd::CutText(c.text);
        const QString shown = ToQString(cut);
        EXPECT_LE(shown.size(), CNoticeWnd::kMaxTextCharacters);
        // Converting back to UTF-8 must give the same bytes. A split UTF-16 pair would not
        // round-trip, and no replacement character may appear.
        EXPECT_EQ(FromQString(shown), cut) << "a character was split";
        EXPECT_EQ(shown.count(QChar(0xFFFD)), 0);
        // A text within the bound, counted in UTF-16 units, comes back unchanged.
        if (ToQString(c.text).size() <= CNoticeWnd::kMaxTextCharacters) {
            EXPECT_EQ(cut, c.text);
            continue;
        }
        EXPECT_NE(cut.Find("..."), -1);
        EXPECT_EQ(cut.Left(c.start.GetLength()), c.start);
        EXPECT_EQ(cut.Right(c.end.GetLength()), c.end);
    }
}
