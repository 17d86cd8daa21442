/*
 * Tests that drive a modeless send window, made by CTestWspDlg, through its Mailbox button and its
 * printing. Each test creates the window and finishes its opening transition before clicking or
 * commanding it. The mailbox test stores messages first, then checks the sheet the button opens
 * from inside an OnNextModal handler, which also closes it. The print test answers the printer
 * prompt with a PDF path under the home directory and reads the printed text back with PdfText.
 */
#include "Artifacts.h"
#include "ModalDriver.h"
#include "PdfText.h"
#include "SendWindowFixture.h"

#include "app/MailBoxPage.h"
#include "app/MailBoxSheet.h"
#include "app/ReceivedPage.h"
#include "appcore/MessageBoxFiles.h"
#include "controls/NewRichEdit.h"
#include "controls/XPageSheet.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>

// The send window's Mailbox button and its printing of the message being
// composed.
class SendWindowMailBoxTest : public SendWindowFixture
{
};

TEST_F(SendWindowMailBoxTest, MailboxButtonOpensTheMessageBoxOnTheReceivedPage)
{
    // The received message's body is what the received page's text view must show once the sheet
    // opens.
    ASSERT_TRUE(CMessageBoxFiles(CMessageBoxFiles::receivedBox).Store("ivy", "kept", "d", "kept body", 50));
    ASSERT_TRUE(CMessageBoxFiles(CMessageBoxFiles::sentBox).Store("jo", "sent", "d", "sent body", 50));
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();

    // Two runs check that the button opens the sheet again after it has been closed; each run has
    // its own seen flag, and only the first saves an artifact.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        bool seen = false;
        // The handler runs while the sheet is modal, and its click on IDOK closes it, so the click
        // on the Mailbox button below can return and seen can be checked.
        OnNextModal([&](QWidget* modal) {
            auto* sheet = dynamic_cast<CMailBoxSheet*>(modal);
            ASSERT_NE(sheet, nullptr);
            seen = true;
            EXPECT_EQ(GetWindowText(sheet), "Message-box");
            EXPECT_EQ(sheet->parentWidget(), &dlg);
            EXPECT_EQ(sheet->GetActivePage(), sheet->GetReceivedPage());
            EXPECT_EQ(sheet->GetReceivedPage()->GetTextView()->toPlainText(), "kept body");
            // Centred on the send window, moved down only as far as the
            // screen's top edge needs, not at the top of the screen.
            const QRect screen = sheet->screen()->availableGeometry();
            const QRect place = sheet->frameGeometry();
            const QPoint offset = place.center() - dlg.frameGeometry().center();
            EXPECT_LE(std::abs(offset.x()), 2) << offset.x();
            // Vertically the sheet may sit more than 2 pixels off centre only when it has been
            // pushed down to the screen's top edge.
            EXPECT_TRUE(std::abs(offset.y()) <= 2 || place.top() == screen.top()) << offset.y();
            EXPECT_TRUE(screen.contains(place));
            if (run == 0)
                SaveArtifact(*sheet, QStringLiteral("message_box_over_send_window"));
            QTest::mouseClick(GetDlgItem(sheet->GetActivePage(), IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(GetDlgItem(&dlg, CWspDlg::IDC_MAILBOX), Qt::LeftButton);
        EXPECT_TRUE(seen);
    }
    // After both runs no modal window is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SendWindowMailBoxTest, PrintsSenderRecipientTitleAndTheWholeBodyToPdf)
{
    CTestWspDlg dlg;
    ASSERT_TRUE(dlg.CreateModeless());
    dlg.FinishTransition();
    // Two body lines plus 150 numbered ones make the body longer than one page, which PdfPages
    // checks below.
    CString body = "first body line\r\nsecond body line";
    for (int i = 1; i <= 150; ++i)
        body += StringFormat("\r\nline %d", i);
    SetDlgItemText(&dlg, CWspDlg::IDC_NAME, "kim");
    SetDlgItemText(&dlg, CWspDlg::IDC_RECIPIENT, "lee");
    SetDlgItemText(&dlg, CWspDlg::IDC_TITLE, "printed title");
    SetDlgItemText(&dlg, CWspDlg::IDC_BODY, body);

    const CString pdf = m_homeDir / "composed.pdf";
    m_prompt.AnswerPrinter(pdf);
    dlg.OnCommand(CWspDlg::ID_PRINT);
    // The file is read right after the command, with no wait, unlike the menu print below.
    const QString text = PdfText(ToQString(pdf));
    EXPECT_TRUE(text.contains("From : kim")) << text.toStdString();
    EXPECT_TRUE(text.contains("To : lee")) << text.toStdString();
    EXPECT_TRUE(text.contains("Title : printed title")) << text.toStdString();
    EXPECT_TRUE(text.contains("first body line\nsecond body line")) << text.toStdString();
    for (int i = 1; i <= 150; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("line %1\n").arg(i))) << "line " << i;
    EXPECT_GE(PdfPages(text), 2) << "a body longer than a page goes on to the next";

    // The body's own menu prints the same message.
    const CString fromMenu = m_homeDir / "menu.pdf";
    m_prompt.AnswerPrinter(fromMenu);
    GetDlgItemAs<CNewRichEdit>(&dlg, CWspDlg::IDC_BODY)->OnMenuCommand(CNewRichEdit::ID_EDIT_PRINT);
    // The print from the body's menu is waited for until its file exists before it is read.
    ASSERT_TRUE(WaitFor([&fromMenu] { return QFile::exists(ToQString(fromMenu)); }));
    EXPECT_TRUE(PdfText(ToQString(fromMenu)).contains("Title : printed title"));

    // A cancelled print dialog prints nothing and asks nothing more.
    const std::size_t asked = m_prompt.Questions().size();
    m_prompt.AnswerPrinter("");
    dlg.OnCommand(CWspDlg::ID_PRINT);
    // Exactly one more question, the print dialog, was asked, and every queued answer was used.
    EXPECT_EQ(m_prompt.Questions().size(), asked + 1);
    EXPECT_EQ(m_prompt.Unanswered(), 0);
}
