#include "Artifacts.h"
#include "ModalDriver.h"
#include "NetworkTree.h"
#include "SendWindowFixture.h"

#include "contactsui/NetworkDlg.h"
#include "platform/mailslot/NameService.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

namespace {

// Copies of the name service that the windows browse: two in TEAM, one in
// OFFICE, on addresses of this test's own (the send window is on 127.0.0.204
// and asks them through TANDEMWISP_PEERS).
CNameServiceConfig Peer(const char* address, const char* name, const char* workgroup)
{
    return BrowsedPeer(address, name, workgroup, {"127.0.0.205", "127.0.0.206", "127.0.0.207"});
}

} // namespace

// The send window on 127.0.0.204 browsing name-service copies on 127.0.0.205-207
// through its own name service (TANDEMWISP_PEERS).
class NetworkBrowseOfSendWindowTest : public SendWindowFixture
{
protected:
    void Open()
    {
        ASSERT_TRUE(m_dlg.CreateModeless());
        m_dlg.FinishTransition();
    }

    CString RecipientText() const
    {
        return FromQString(GetDlgItemAs<QComboBox>(&m_dlg, CWspDlg::IDC_RECIPIENT)->currentText());
    }

    CNameService m_alpha{Peer("127.0.0.205", "ALPHA", "TEAM")};
    CNameService m_bravo{Peer("127.0.0.206", "BRAVO", "TEAM")};
    CNameService m_charlie{Peer("127.0.0.207", "CHARLIE", "OFFICE")};
    CTestWspDlg m_dlg;
};

// The Address button's "Network browse..." opens the window over the
// program's own name service; Ok makes the checked names the recipients,
// Cancel puts back what the recipient box held.
TEST_F(NetworkBrowseOfSendWindowTest, TheAddressMenuBrowsesAndOkPicksTheCheckedComputers)
{
    Open();
    auto browse = [&](std::function<void(QWidget*)> act) {
        QTest::mouseClick(GetDlgItem(&m_dlg, CWspDlg::IDC_ADDRESS), Qt::LeftButton);
        QMenu* menu = m_dlg.GetOpenMenu();
        ASSERT_NE(menu, nullptr);
        QAction* item = FindMenuItem(menu, CWspDlg::ID_NETWORK_BROWSE);
        ASSERT_NE(item, nullptr);
        OnNextModal(std::move(act));
        menu->hide();
        item->trigger();
    };

    GetDlgItemAs<QComboBox>(&m_dlg, CWspDlg::IDC_RECIPIENT)->setEditText("typed");
    bool seen = false;
    browse([&](QWidget* window) {
        auto* network = qobject_cast<CNetworkDlg*>(window);
        ASSERT_NE(network, nullptr);
        seen = true;
        QTreeWidget& tree = *network->GetTree();
        ASSERT_TRUE(Answered());
        EXPECT_EQ(Roots(tree), (std::vector<CString>{"OFFICE", "TEAM"}));
        // The box is cleared while the window is open, then follows the selection.
        EXPECT_EQ(RecipientText(), "");
        tree.setCurrentItem(Find(tree, "OFFICE"));
        EXPECT_EQ(RecipientText(), "OFFICE");
        QTest::mouseClick(GetDlgItem(network, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(RecipientText(), "typed");
    EXPECT_EQ(m_dlg.GetRecipients().GetNetworkSelection(), nullptr);

    browse([&](QWidget* window) {
        auto* network = qobject_cast<CNetworkDlg*>(window);
        ASSERT_NE(network, nullptr);
        QTreeWidget& tree = *network->GetTree();
        ASSERT_TRUE(Answered());
        network->ExpandWorkgroup(Find(tree, "TEAM"));
        ASSERT_TRUE(Answered());
        Toggle(tree, Find(tree, "ALPHA"));
        Toggle(tree, Find(tree, "OFFICE"));
        QTest::mouseClick(GetDlgItem(network, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(RecipientText(), "-<GROUP>-");
    // The box shows the pick from its first letter.
    EXPECT_EQ(GetDlgItemAs<QComboBox>(&m_dlg, CWspDlg::IDC_RECIPIENT)->lineEdit()->cursorPosition(), 0);
    SaveArtifact(m_dlg, QStringLiteral("send_window_network_pick"));
    EXPECT_TRUE(m_dlg.GetRecipients().GetTextKind() == CRecipientRouter::kNetwork);
    ASSERT_NE(m_dlg.GetRecipients().GetNetworkSelection(), nullptr);
    EXPECT_EQ(std::vector<CString>(m_dlg.GetRecipients().GetNetworkSelection()->begin(),
                                   m_dlg.GetRecipients().GetNetworkSelection()->end()),
              (std::vector<CString>{"OFFICE", "ALPHA"}));

    // Ok with nothing checked picks nobody and leaves no preview behind.
    browse([&](QWidget* window) {
        auto* network = qobject_cast<CNetworkDlg*>(window);
        ASSERT_NE(network, nullptr);
        ASSERT_TRUE(Answered());
        network->GetTree()->setCurrentItem(Find(*network->GetTree(), "TEAM"));
        QTest::mouseClick(GetDlgItem(network, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(RecipientText(), "");
    EXPECT_EQ(m_dlg.GetRecipients().GetNetworkSelection(), nullptr);
}
