#pragma once

#include "app/WspDlg.h"
#include "appcore/LocalIdentity.h"
#include "appcore/WspSettings.h"
#include "core/ProgramDirectory.h"
#include "messenger/Messenger.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Network.h"
#include "platform/base/Profile.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "platform/ui/Sound.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeMessengerNetwork.h"
#include "tests/support/FindTopLevel.h"
#include "tests/support/ProgramDirFixture.h"
#include "tests/support/TempDir.h"
#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

// Whether a test's send window gets a messenger that is never opened, one
// opened over a fake network (its sends recorded, peers' datagrams handed to
// it by the test: CTestWspDlg::GetNetwork), or one opened over real sockets.
enum class Network
{
    kClosed,
    kFake,
    kOpen
};

// The settings and messenger of a test's send window, made before the window
// and gone after it, as the application makes them. Only a test that
// exchanges real datagrams opens the messenger over real sockets; the
// others bind no port. An opened messenger has this copy's identity, looked
// up as at start-up.
struct CTestMessengerHolder
{
    explicit CTestMessengerHolder(Network network)
        : m_pTestMessenger(network == Network::kOpen ? std::make_unique<CMessenger>()
                                                     : std::make_unique<CMessenger>(m_fakeNetwork))
    {
        InitProgramDirectory();
        m_testSettings.LoadSettings();
        if (network != Network::kClosed) {
            bool storeFailed = false;
            const CString ownIP = ChooseOwnIP(m_testSettings, storeFailed);
            m_testMessenger.Open(m_testSettings, ownIP, GetComputerName());
        }
    }
    CFakeMessengerNetwork m_fakeNetwork;
    CWspSettings m_testSettings;
    std::unique_ptr<CMessenger> m_pTestMessenger;
    CMessenger& m_testMessenger = *m_pTestMessenger;
};

// A send window, with settings and a messenger of its own, that counts its sends.
class CTestWspDlg : private CTestMessengerHolder, public CWspDlg
{
public:
    explicit CTestWspDlg(Network network = Network::kClosed)
        : CTestMessengerHolder(network), CWspDlg(m_testMessenger, m_testSettings)
    {
    }
    void OnSend() override { ++m_sends; }
    // The fake network of a messenger opened with Network::kFake.
    CFakeMessengerNetwork& GetNetwork() { return m_fakeNetwork; }
    using CWspDlg::GetTransition;
    int m_sends = 0;
};

// The send window as another window takes it: through one of its roles.
template <typename Role> Role& As(CWspDlg& window)
{
    return window;
}

// The program directory of a send window under test. Its messenger opens no
// port unless the test asks for it (Network::kOpen); only such test programs
// bind the program's fixed ports (FIXED_PORTS).
class SendWindowFixture : public ProgramDirFixture
{
};
