#include "PeerPacket.h"
#include "SendWindowFixture.h"
#include "SkinTestFiles.h"

#include "app/ReceiveMessageDlg.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/QtString.h"

#include <QFile>
#include <QPointer>
#include <QTest>

// The send window reads the skin once; the received window takes what it read.
class SkinFileOfSendWindowTest : public SendWindowFixture
{
};

TEST_F(SkinFileOfSendWindowTest, ASkinMissingAKeyIsReportedOnceHoweverOftenTheReceivedWindowOpens)
{
    ASSERT_TRUE(WriteFile(m_homeDir / "Skin/Default.skn", DescriptionWithout("[TimeColor]")));
    WriteSettings({{{"Misc", "AutoAddressStore"}, "0"}});
    const MessageBoxHandler previous = InstallPromptMessageBoxHandler();
    const auto reports = [this] {
        int count = 0;
        for (const CScriptedPrompt::Question& q : m_prompt.Questions())
            count += q.text.Find("[TimeColor]") != -1 ? 1 : 0;
        return count;
    };
    {
        CTestWspDlg owner(Network::kFake);
        EXPECT_EQ(reports(), 1) << "reported when the skin is read";
        ASSERT_TRUE(owner.CreateModeless());
        owner.FinishTransition();

        for (int opening = 0; opening < 2; ++opening) {
            ASSERT_TRUE(owner.GetNetwork().Deliver(
                CMessengerNetwork::Road::kPopup, PeerPacket("127.0.0.90", "alice", "opening"), "127.0.0.90"));
            // Shown once the event loop turns, as every message from the network.
            ASSERT_TRUE(WaitFor([] { return FindTopLevel<CReceiveMessageDlg>() != nullptr; }));
            QPointer<CReceiveMessageDlg> dlg = FindTopLevel<CReceiveMessageDlg>();
            owner.FinishTransition();
            // The colours the skin gives, black where it gives none.
            EXPECT_EQ(GetDlgItem(dlg, CReceiveMessageDlg::IDC_COUNTER)->palette().color(QPalette::WindowText),
                      QColor(120, 64, 20));
            EXPECT_EQ(GetDlgItem(dlg, CReceiveMessageDlg::IDC_TIME)->palette().color(QPalette::WindowText),
                      QColor(0, 0, 0));
            // Deleting the only message closes the window; the next one opens it anew.
            QTest::mouseClick(GetDlgItem(dlg, CReceiveMessageDlg::IDC_DELETE), Qt::LeftButton);
            ASSERT_TRUE(WaitFor([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return dlg.isNull();
            }));
        }
        EXPECT_EQ(reports(), 1) << "and never again when the received window opens";
    }
    SetMessageBoxHandler(previous);
}
