// The windows of a file send and of an e-mail, offscreen: the review of the
// recipients that answered an offer, the progress rows of a send and the
// progress of an e-mail.
#include "Artifacts.h"

#include "controls/NewButton.h"
#include "core/ProgramDirectory.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "transfer/EmailFileProgressDlg.h"
#include "transfer/FileProgressDlg.h"
#include "transfer/FileTransferDlg.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The windows' buttons are skinned from the program directory: a copy of
// the default skin.
class SkinnedHome : public ::testing::Test
{
protected:
    SkinnedHome()
    {
        std::filesystem::copy(TW_DEFAULT_SKIN_DIR, m_homeDir.Path().c_str(),
                              std::filesystem::copy_options::recursive);
        SetProgramDirectory(m_homeDir.Path());
    }
    ~SkinnedHome() override { SetProgramDirectory(""); }

    TempDir m_homeDir;
};

using FileTransferDlgTest = SkinnedHome;
using FileProgressDlgTest = SkinnedHome;
using EmailFileProgressDlgTest = SkinnedHome;

// The large skinned buttons of these windows, 60 x 25 at their places.
void ExpectSkinnedButton(QAbstractButton* button, int left, int top)
{
    ASSERT_NE(button, nullptr);
    EXPECT_NE(qobject_cast<CNewButton*>(button), nullptr) << button->text().toStdString();
    EXPECT_EQ(button->geometry(), QRect(left, top, 60, 25)) << button->text().toStdString();
}

QAbstractButton* Button(QWidget& window, const QString& text)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

TEST_F(FileTransferDlgTest, RowsFollowTheAnswersByAddress)
{
    CFileTransferDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "File Transfer");
    EXPECT_EQ(GetDlgItemText(&dialog, CFileTransferDlg::IDC_LABEL), "Recipients");
    dialog.AddRecipient("Ann", "10.0.0.2");
    dialog.AddRecipient("Bo", "10.0.0.3");
    dialog.AddRecipient("Cy", "10.0.0.4");
    // An address that answered again keeps its one row.
    dialog.AddRecipient("Ann again", "10.0.0.2");
    // The recipient that dropped the offer goes, found by its address even
    // where two recipients share a name.
    dialog.RemoveRecipient("10.0.0.4");
    dialog.RemoveRecipient("10.0.0.9");
    ASSERT_EQ(dialog.GetCount(), 2);
    EXPECT_EQ(dialog.GetName(0), "Ann");
    EXPECT_EQ(dialog.GetAddress(0), "10.0.0.2");
    EXPECT_EQ(dialog.GetName(1), "Bo");
    EXPECT_EQ(dialog.GetAddress(1), "10.0.0.3");
    auto* list = GetDlgItemAs<QTreeWidget>(&dialog, CFileTransferDlg::IDC_LIST);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Bo");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "10.0.0.3");
    EXPECT_EQ(list->headerItem()->text(0), "Name");
    EXPECT_EQ(list->headerItem()->text(1), "IP address");
    // "Ok" centred under the list; every row shows its picture.
    ExpectSkinnedButton(Button(dialog, "Ok"), (dialog.width() - 60) / 2, 194);
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    dialog.show();
    SaveArtifact(dialog, "file-transfer-recipients");
    QTest::mouseClick(Button(dialog, "Ok"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FileTransferDlgTest, AnEmptyListSaysThatNoRecipientAcceptedTheFiles)
{
    CFileTransferDlg dialog;
    dialog.show();
    auto* none = GetDlgItemAs<QLabel>(&dialog, CFileTransferDlg::IDC_NONE_ACCEPTED);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->text(),
              "No recipient has accepted the files yet. A recipient that denies messages never answers.");
    // It stands inside the list, below its header, and its words fit.
    auto* list = GetDlgItemAs<QTreeWidget>(&dialog, CFileTransferDlg::IDC_LIST);
    EXPECT_TRUE(list->geometry().contains(none->geometry()));
    EXPECT_GE(none->y(), list->viewport()->mapTo(&dialog, QPoint(0, 0)).y());
    EXPECT_LE(none->heightForWidth(none->width()), none->height());
    SaveArtifact(dialog, "file-transfer-none-accepted");

    // A recipient's answer replaces it; the list emptied again shows it again.
    dialog.AddRecipient("Ann", "10.0.0.2");
    EXPECT_FALSE(none->isVisible());
    dialog.RemoveRecipient("10.0.0.2");
    EXPECT_TRUE(none->isVisible());
}

TEST_F(FileProgressDlgTest, RowsBarsMarksAndButtons)
{
    CScriptedPrompt prompt;
    CScopedPrompt scoped(prompt);
    CFileProgressDlg dialog;
    int closes = 0;
    int stops = 0;
    dialog.SetOnClose([&] { ++closes; });
    dialog.SetOnStop([&] { ++stops; });
    EXPECT_EQ(dialog.windowTitle(), "File Sending.");
    dialog.AddTransfer("Ann", "10.0.0.2", 300);
    dialog.AddTransfer("Bo", "10.0.0.3", 300);
    dialog.SetDone(false);
    EXPECT_EQ(dialog.size(), QSize(340, 100));
    // The buttons stand under the last row.
    ExpectSkinnedButton(Button(dialog, "Ok"), 84, 50);
    ExpectSkinnedButton(Button(dialog, "Cancel"), 164, 50);
    EXPECT_EQ(dialog.GetAddress(1), "10.0.0.3");
    // Beyond the total the bar stands full.
    dialog.SetPos(0, 500);
    EXPECT_EQ(dialog.GetPos(0), 300);
    dialog.SetPos(1, 120);
    dialog.show();
    SaveArtifact(dialog, "file-progress-two-rows");

    // Cancel while the send runs asks; only OK stops.
    prompt.AnswerBox(IDCANCEL);
    QTest::mouseClick(Button(dialog, "Cancel"), Qt::LeftButton);
    EXPECT_EQ(prompt.Questions().back().text, "Stop sending files?");
    EXPECT_EQ(stops, 0);
    prompt.AnswerBox(IDOK);
    QTest::mouseClick(Button(dialog, "Cancel"), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(Button(dialog, "Ok")->isEnabled());
    // Escape asks as Cancel does; the window stays while the send runs.
    prompt.AnswerBox(IDCANCEL);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(prompt.Questions().size(), 3u);
    EXPECT_EQ(prompt.Questions().back().text, "Stop sending files?");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(stops, 1);

    // A row that stopped short of the total failed.
    dialog.MarkDone(0);
    dialog.MarkDone(1);
    EXPECT_EQ(dialog.GetState(0), CFileProgressDlg::kComplete);
    EXPECT_EQ(dialog.GetState(1), CFileProgressDlg::kFailed);
    EXPECT_FALSE(dialog.IsAllOk());
    dialog.SetDone(true);
    EXPECT_TRUE(Button(dialog, "Ok")->isEnabled());
    EXPECT_FALSE(Button(dialog, "Cancel")->isEnabled());
    SaveArtifact(dialog, "file-progress-marked");
    QTest::mouseClick(Button(dialog, "Ok"), Qt::LeftButton);
    EXPECT_EQ(closes, 1);

    // A third row makes the window 120 pixels high; a name wider than its
    // place ends in "..." and shows whole as a tip.
    const QString name = QStringLiteral("Cyprian Maximilian");
    dialog.AddTransfer(FromQString(name), "10.0.0.4", 300);
    EXPECT_EQ(dialog.size(), QSize(340, 120));
    QLabel* label = nullptr;
    for (QLabel* each : dialog.findChildren<QLabel*>())
        if (each->toolTip() == name)
            label = each;
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    SaveArtifact(dialog, "file-progress-three-rows");
}

TEST_F(EmailFileProgressDlgTest, ShowsPercentAndHides)
{
    CEmailFileProgressDlg dialog;
    EXPECT_EQ(dialog.size(), QSize(340, 60));
    ExpectSkinnedButton(GetDlgItemAs<QAbstractButton>(&dialog, CEmailFileProgressDlg::IDC_HIDE), 120, 25);
    dialog.show();
    dialog.SetProgress(40);
    EXPECT_EQ(dialog.GetProgress(), 40);
    SaveArtifact(dialog, "email-progress");
    QTest::mouseClick(GetDlgItemAs<QAbstractButton>(&dialog, CEmailFileProgressDlg::IDC_HIDE),
                      Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

// The owner deletes the window when it is done with it, from within its
// "Ok", its close box and a confirmed "Cancel".
TEST_F(FileProgressDlgTest, TheOwnerMayDeleteTheWindowFromItsOwnButtons)
{
    CScriptedPrompt prompt;
    CScopedPrompt scoped(prompt);
    for (const char* way : {"Ok", "close", "Cancel"}) {
        SCOPED_TRACE(way);
        QPointer<CFileProgressDlg> dialog = new CFileProgressDlg;
        dialog->SetOnClose([&] { delete dialog.data(); });
        dialog->SetOnStop([&] { delete dialog.data(); });
        dialog->AddTransfer("Ann", "10.0.0.2", 10);
        dialog->show();
        if (QString(way) == "Cancel") {
            prompt.AnswerBox(IDOK);
            QTest::mouseClick(Button(*dialog, "Cancel"), Qt::LeftButton);
        } else {
            dialog->SetDone(true);
            if (QString(way) == "Ok")
                QTest::mouseClick(Button(*dialog, "Ok"), Qt::LeftButton);
            else
                dialog->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}
