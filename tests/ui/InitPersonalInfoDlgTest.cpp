/*
 * Drives the first-run personal information dialog with real key and mouse events, and checks its
 * texts, name validation, field limits, results and skinned buttons. Each test gets a new modeless
 * dialog with the program directory set to the default skin, and a CScriptedPrompt records every
 * message box the dialog raises, so tests can count them by text. Tests that loop over cases call
 * SetUp again to replace a dialog that has already closed. Some tests save screenshots with
 * SaveArtifact.
 */
#include "app/InitPersonalInfoDlg.h"
#include "Artifacts.h"

#include "controls/Dib.h"
#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Dlg = CInitPersonalInfoDlg;

// Keys for plain ASCII; other text arrives as an input method commits it.
void Type(QLineEdit* edit, const char* utf8)
{
    const QString text = QString::fromUtf8(utf8);
    // A single non-ASCII character sends the whole string through insert(), so one text never goes
    // partly through each path.
    for (const QChar c : text)
        if (c.unicode() > 0x7E) {
            edit->insert(text);
            return;
        }
    QTest::keyClicks(edit, text);
}

class FirstRunDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the dialog is built so that it loads its skin from this folder; TearDown
        // clears it so that later tests don't inherit it.
        SetProgramDirectory(TW_DEFAULT_SKIN_DIR);
        m_dialog = std::make_unique<Dlg>();
        ASSERT_TRUE(m_dialog->CreateModeless());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    void TearDown() override { SetProgramDirectory(""); }

    QLineEdit* Edit(int id) const { return GetDlgItemAs<QLineEdit>(m_dialog.get(), id); }
    QPushButton* Button(int id) const { return GetDlgItemAs<QPushButton>(m_dialog.get(), id); }
    QPushButton* Ok() const { return Button(Dlg::IDC_OK); }
    // result() stays 0 until the dialog is closed with a code, so visible with result 0 means
    // neither accepted nor cancelled.
    bool StillOpen() const { return m_dialog->isVisible() && m_dialog->result() == 0; }
    // Counts only prompts with exactly this text, so other prompts don't change the number.
    int InputNameBoxes() const
    {
        int count = 0;
        for (const auto& question : m_prompt.Questions())
            count += question.text == "Input name." ? 1 : 0;
        return count;
    }

    CScriptedPrompt m_prompt;
    CScopedPrompt m_scope{m_prompt};
    // Each SetUp call assigns a new dialog, and the unique_ptr destroys the previous one.
    std::unique_ptr<Dlg> m_dialog;
};

TEST_F(FirstRunDialogTest, ShowsTheFormTextsFromTheStringTable)
{
    EXPECT_EQ(m_dialog->windowTitle(), "Tandemwisp 4.0 - Personal information");
    const struct
    {
        int id;
        const char* text;
    } texts[] = {
        {Dlg::IDC_THANKS, "Thank you for trying Tandemwisp."},
        {Dlg::IDC_FILL_IN, "Please fill in the information form below."},
        {Dlg::IDC_NAME_LABEL, "Name"},
        {Dlg::IDC_COMPANY_LABEL, "Company"},
        {Dlg::IDC_EMAIL_LABEL, "E-MAIL address"},
        {Dlg::IDC_SMTP_LABEL, "Send mail(SMTP)"},
        {Dlg::IDC_OK, "&OK"},
        {Dlg::IDC_CANCEL, "&Cancel"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(GetDlgItemText(m_dialog.get(), t.id), t.text) << t.id;
    EXPECT_EQ(GetDlgItemAs<QGroupBox>(m_dialog.get(), Dlg::IDC_SERVER_GROUP)->title(), "E-MAIL Server");
    // The name edit has focus when the dialog opens, so typing and Enter land there without a
    // click.
    EXPECT_TRUE(Edit(Dlg::IDC_NAME)->hasFocus());
    SaveArtifact(*m_dialog, "first-run-dialog");
}

TEST_F(FirstRunDialogTest, OkWithAnEmptyNameAsksForTheNameAndStaysOpen)
{
    // OK is enabled until the name is first edited.
    ASSERT_TRUE(Ok()->isEnabled());
    QTest::mouseClick(Ok(), Qt::LeftButton);
    EXPECT_EQ(InputNameBoxes(), 1);
    EXPECT_TRUE(StillOpen());

    // Enter in the name edit acts as OK and raises a second identical prompt.
    QTest::keyClick(Edit(Dlg::IDC_NAME), Qt::Key_Return);
    EXPECT_EQ(InputNameBoxes(), 2);
    EXPECT_TRUE(StillOpen());
}

// The message header that carries the name ends a value at ":", so a peer
// would read "Sales: Kim" as "Sales".
TEST_F(FirstRunDialogTest, ANameWithAColonIsRefusedAndTheDialogStaysOpen)
{
    QLineEdit* name = Edit(Dlg::IDC_NAME);
    Type(name, "Sales: Kim");
    QTest::mouseClick(Ok(), Qt::LeftButton);
    // A click and Enter are both refused with the same prompt, and focus goes back to the name so
    // that it can be corrected.
    EXPECT_TRUE(StillOpen());
    EXPECT_TRUE(name->hasFocus());
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(StillOpen());
    ASSERT_EQ(m_prompt.Questions().size(), 2u);
    for (const auto& question : m_prompt.Questions())
        EXPECT_EQ(question.text, "A name cannot hold \":\".");

    name->clear();
    // The same name with a hyphen in place of the colon is accepted.
    Type(name, "Sales - Kim");
    QTest::mouseClick(Ok(), Qt::LeftButton);
    EXPECT_EQ(m_dialog->result(), IDOK);
    EXPECT_EQ(m_dialog->GetName(), "Sales - Kim");
}

TEST_F(FirstRunDialogTest, DeletingTheNameDisablesOkAndEnterThenDoesNothing)
{
    QLineEdit* name = Edit(Dlg::IDC_NAME);
    QTest::keyClicks(name, "Kim");
    EXPECT_TRUE(Ok()->isEnabled());
    // Three backspaces empty "Kim". Once the name has been edited and is empty, OK is disabled,
    // unlike when the dialog first opens.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_FALSE(Ok()->isEnabled());
    SaveArtifact(*m_dialog, "first-run-dialog-ok-disabled");

    // Neither Enter nor a click on the disabled OK raises a prompt or closes the dialog.
    QTest::keyClick(name, Qt::Key_Return);
    QTest::mouseClick(Ok(), Qt::LeftButton);
    EXPECT_EQ(InputNameBoxes(), 0);
    EXPECT_TRUE(StillOpen());
    EXPECT_EQ(m_prompt.Questions().size(), 0u);
}

TEST_F(FirstRunDialogTest, OkHandsOverTheFourTextsAndTheOthersMayStayEmpty)
{
    const struct
    {
        const char* name;
        const char* company;
        const char* email;
        const char* smtp;
        bool byEnter;
    } cases[] = {
        {"Kim Minsu", "Q7", "kim@example.org", "mail.example.org", false},
        {"김민수", "", "", "", true},
    };
    for (const auto& c : cases) {
        // The previous case closed its dialog with OK, so each case starts on a new one.
        SetUp();
        Type(Edit(Dlg::IDC_NAME), c.name);
        Type(Edit(Dlg::IDC_COMPANY), c.company);
        Type(Edit(Dlg::IDC_EMAIL), c.email);
        Type(Edit(Dlg::IDC_SMTP), c.smtp);
        // In the second case the non-ASCII name goes in through insert(), the other fields stay
        // empty, and keypad Enter in the SMTP edit acts as OK.
        if (c.byEnter)
            QTest::keyClick(Edit(Dlg::IDC_SMTP), Qt::Key_Enter);
        else
            QTest::mouseClick(Ok(), Qt::LeftButton);
        EXPECT_EQ(m_dialog->result(), IDOK) << c.name;
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->GetName(), c.name);
        EXPECT_EQ(m_dialog->GetCompany(), c.company);
        EXPECT_EQ(m_dialog->GetEMail(), c.email);
        EXPECT_EQ(m_dialog->GetSmtpServer(), c.smtp);
    }
    EXPECT_EQ(m_prompt.Questions().size(), 0u);
}

TEST_F(FirstRunDialogTest, EditsTakeNoMoreThanTheirLimits)
{
    const struct
    {
        int id;
        int limit;
    } edits[] = {{Dlg::IDC_NAME, 50}, {Dlg::IDC_COMPANY, 30}, {Dlg::IDC_EMAIL, 100}, {Dlg::IDC_SMTP, 100}};
    for (const auto& e : edits) {
        // Ten more characters than the limit are typed, and the edit keeps exactly its limit.
        QTest::keyClicks(Edit(e.id), QString(e.limit + 10, QLatin1Char('x')));
        EXPECT_EQ(Edit(e.id)->text().size(), e.limit) << e.id;
    }
    // The values read back after OK keep the truncated lengths: 50 for the name and 30 for the
    // company.
    QTest::mouseClick(Ok(), Qt::LeftButton);
    EXPECT_EQ(m_dialog->GetName().GetLength(), 50);
    EXPECT_EQ(m_dialog->GetCompany().GetLength(), 30);
}

TEST_F(FirstRunDialogTest, CancelEscapeAndEnterOnCancelKeepNothing)
{
    enum How
    {
        Click,
        Escape,
        EnterOnCancel
    };
    // SetUp builds a new dialog for each way of cancelling, and "Kim" is typed first so there is
    // something to discard.
    for (const How how : {Click, Escape, EnterOnCancel}) {
        SetUp();
        QTest::keyClicks(Edit(Dlg::IDC_NAME), "Kim");
        if (how == Escape) {
            QTest::keyClick(Edit(Dlg::IDC_NAME), Qt::Key_Escape);
        } else if (how == Click) {
            QTest::mouseClick(Button(Dlg::IDC_CANCEL), Qt::LeftButton);
        } else {
            // Enter on the focused Cancel button cancels and does not trigger OK.
            Button(Dlg::IDC_CANCEL)->setFocus();
            QTest::keyClick(Button(Dlg::IDC_CANCEL), Qt::Key_Return);
        }
        EXPECT_EQ(m_dialog->result(), IDCANCEL) << how;
        EXPECT_FALSE(m_dialog->isVisible()) << how;
        EXPECT_TRUE(m_dialog->GetName().IsEmpty());
    }
}

TEST_F(FirstRunDialogTest, ButtonsAreSkinnedFromTheProgramFolderOrPlainWithoutIt)
{
    // OK is frame 0 of the dialog button strip, Cancel frame 1.
    auto* ok = dynamic_cast<CNewButton*>(Ok());
    // Both buttons must be CNewButton while the skin is present.
    auto* cancel = dynamic_cast<CNewButton*>(Button(Dlg::IDC_CANCEL));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->size(), QSize(59, 15));
    const CDib strip(CString(TW_DEFAULT_SKIN_DIR) + "/Button1U.img");
    const QImage shown = ok->grab().toImage();
    // Frames are 59x15 and lie side by side in the strip; the centre pixel of each shown button is
    // compared with the same point in its frame.
    const QImage okFrame = strip.GetImage().copy(0, 0, 59, 15);
    const QImage cancelFrame = strip.GetImage().copy(59, 0, 59, 15);
    EXPECT_EQ(shown.pixelColor(29, 7), okFrame.pixelColor(29, 7));
    EXPECT_EQ(cancel->grab().toImage().pixelColor(29, 7), cancelFrame.pixelColor(29, 7));

    // With an empty program directory the OK button is a plain QPushButton that shows the
    // string-table caption; TearDown restores the directory.
    QTemporaryDir empty;
    SetProgramDirectory(FromQString(empty.path()));
    Dlg plain;
    ASSERT_TRUE(plain.CreateModeless());
    auto* plainOk = GetDlgItemAs<QPushButton>(&plain, Dlg::IDC_OK);
    ASSERT_NE(plainOk, nullptr);
    EXPECT_EQ(dynamic_cast<CNewButton*>(plainOk), nullptr);
    EXPECT_EQ(plainOk->text(), "&OK");
    SaveArtifact(plain, "first-run-dialog-plain-buttons");
}

} // namespace
