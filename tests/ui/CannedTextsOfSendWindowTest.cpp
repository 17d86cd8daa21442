/*
 * Tests the canned-text choosers as the send window opens them: the AutoWrite button opens an
 * empty chooser placed at the send window, and the auto-reply command's chooser, on Ok, sets the
 * messenger's auto-reply message and the receive mode and leaves the draft alone. Each test stores
 * records through CCannedTexts, may type a draft, then scripts the chooser with OnNextModal before
 * the click or command that opens it. The script has to be registered first because the chooser
 * runs modally and blocks the caller until it closes.
 */
#include "Artifacts.h"
#include "CannedTextDriver.h"
#include "ModalDriver.h"
#include "SendWindowFixture.h"

#include "app/AutoReplyDlg.h"
#include "app/AutoWriteDlg.h"
#include "app/EditCannedTextDlg.h"
#include "appcore/CannedTexts.h"
#include "appcore/PopupPacket.h"
#include "core/WspDB.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The choosers as the send window runs them: its AutoWrite button and its
// auto-reply command.
class CannedTextsOfSendWindowTest : public SendWindowFixture
{
protected:
    // The handler this replaces is kept in m_previousHandler so TearDown can put it back after the
    // test.
    void SetUp() override
    {
        // Message boxes of the layers below the windows reach the prompt, as in the program.
        m_previousHandler = InstallPromptMessageBoxHandler();
        ASSERT_TRUE(m_dlg.CreateModeless());
        m_dlg.FinishTransition();
    }

    // A failing ASSERT here leaves only this helper, not the test, as gtest's ASSERT returns from
    // the function it is in.
    static void Store(CCannedTexts::Kind kind, std::initializer_list<std::pair<CString, CString>> entries)
    {
        CCannedTexts texts(kind);
        for (const auto& [subject, text] : entries) {
            AUTOTEXTREC record;
            record.SetSubject(subject);
            record.SetText(text);
            // Append fills in the record's number, which these tests do not use.
            int number = 0;
            ASSERT_TRUE(texts.Append(record, number));
        }
    }

    void TypeDraft(const char* title, const char* body)
    {
        QTest::keyClicks(GetDlgItem(&m_dlg, CWspDlg::IDC_TITLE), title);
        QTest::keyClicks(GetDlgItem(&m_dlg, CWspDlg::IDC_BODY), body);
    }

    CString Title() const { return GetDlgItemText(&m_dlg, CWspDlg::IDC_TITLE); }
    CString Body() const { return GetDlgItemText(&m_dlg, CWspDlg::IDC_BODY); }

    // Clicks the send window's AutoWrite button and acts on the chooser it opens.
    void AutoWrite(const std::function<void(QWidget*)>& action)
    {
        // Stays false if the click opens no modal chooser, so the EXPECT below catches a button
        // that does nothing.
        bool acted = false;
        OnNextModal([&](QWidget* chooser) {
            acted = true;
            action(chooser);
        });
        QTest::mouseClick(GetDlgItem(&m_dlg, CWspDlg::IDC_AUTOWRITE), Qt::LeftButton);
        EXPECT_TRUE(acted);
    }

    void TearDown() override { SetMessageBoxHandler(m_previousHandler); }

    MessageBoxHandler m_previousHandler;
    CTestWspDlg m_dlg;
};

TEST_F(CannedTextsOfSendWindowTest, AutoWriteButtonOpensAnEmptyChooserAtTheSendWindow)
{
    CString caption;
    QPoint at;
    QSize size;
    CString buttons;
    std::vector<CString> lines;
    AutoWrite([&](QWidget* chooser) {
        caption = GetWindowText(chooser);
        at = chooser->pos();
        size = chooser->size();
        buttons = SelectionButtons(chooser);
        lines = Lines(chooser);
        EXPECT_EQ(List(chooser)->geometry(), QRect(10, 10, 275, 250));
        EXPECT_EQ(GetDlgItem(chooser, Dlg::IDC_ADD)->geometry(), QRect(50, 270, 59, 15));
        EXPECT_EQ(GetDlgItem(chooser, IDCANCEL)->geometry(), QRect(190, 290, 59, 15));
        // With an empty list no line is selected, which is why SelectionButtons read "---" and Ok
        // leaves the chooser open.
        Click(chooser, IDOK); // disabled: nothing happens
        EXPECT_TRUE(chooser->isVisible());
        Click(chooser, IDCANCEL);
    });
    EXPECT_EQ(caption, "Auto write");
    EXPECT_EQ(at, m_dlg.pos());
    EXPECT_EQ(size, QSize(300, 350));
    EXPECT_EQ(buttons, "---");
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(m_prompt.Questions().empty());
}

TEST_F(CannedTextsOfSendWindowTest, AutoReplyOkSetsTheReplyAndTheModeAndLeavesTheDraft)
{
    // Away's text is stored with "\r\n"; the reply checked below holds "\n" in its place.
    Store(CCannedTexts::autoReply, {{"Away", "I am away.\r\nBack on Monday."}, {"Busy", "In a meeting."}});
    TypeDraft("draft title", "draft body");

    // Cancel changes nothing.
    OnNextModal([](QWidget* chooser) {
        ClickLine(chooser, 0);
        Click(chooser, IDCANCEL);
    });
    // Cancel after selecting a line leaves the receive mode at kNormal and the reply title as it
    // was.
    m_dlg.OnCommand(CWspDlg::ID_AUTO_REPLY);
    EXPECT_EQ(As<CSkinSettings>(m_dlg).GetReceiveMode(), PopupPacket::kNormal);
    EXPECT_EQ(m_dlg.GetMessenger().GetAutoReplyMessage().GetTitle(), "test title");

    CString caption;
    CString editorCaption;
    CString labels;
    OnNextModal([&](QWidget* chooser) {
        caption = GetWindowText(chooser);
        // Registered inside the chooser's script so it is waiting before the Add click opens the
        // editor modally.
        OnNextModal([&](QWidget* editor) {
            editorCaption = GetWindowText(editor);
            labels = GetDlgItemText(editor, Editor::IDC_SUBJECT_LABEL) + "|" +
                     GetDlgItemText(editor, Editor::IDC_TEXT_LABEL);
            FillEditor(editor, "Out", "Out of office", IDOK);
        });
        Click(chooser, Dlg::IDC_ADD);
        ClickLine(chooser, 0);
        SaveArtifact(*chooser, "canned_autoreply_chooser");
        Click(chooser, IDOK);
    });
    m_dlg.OnCommand(CWspDlg::ID_AUTO_REPLY);
    EXPECT_EQ(caption, "Auto reply");
    EXPECT_EQ(editorCaption, "Auto reply");
    EXPECT_EQ(labels, "Title|Auto write");
    EXPECT_EQ(As<CSkinSettings>(m_dlg).GetReceiveMode(), PopupPacket::kAutoReply);
    EXPECT_EQ(m_dlg.GetMessenger().GetAutoReplyMessage().GetTitle(), "Away");
    EXPECT_EQ(m_dlg.GetMessenger().GetAutoReplyMessage().GetText(), "I am away.\nBack on Monday.");
    EXPECT_EQ(Title(), "draft title") << "an auto-reply text is not the message being written";
    EXPECT_EQ(Body(), "draft body");
    // Choosing a reply switches the receive mode to kAutoReply, and the send window then shows its
    // user-state animation.
    EXPECT_TRUE(GetDlgItem(&m_dlg, CWspDlg::IDC_USERSTATE_ANIMATION)->isVisible());
}
