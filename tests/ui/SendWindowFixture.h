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

// The settings and messenger of a test's send window, made before the window
// and gone after it, as the application makes them. The messenger is opened
// only for a test that exchanges real datagrams (with this copy's identity,
// looked up as at start-up); else it has no endpoint, sends nothing and binds
// no port.
struct CTestMessengerHolder
{
    explicit CTestMessengerHolder(bool open)
    {
        InitProgramDirectory();
        m_testSettings.LoadSettings();
        if (open) {
            bool storeFailed = false;
            const CString ownIP = ChooseOwnIP(m_testSettings, storeFailed);
            m_testMessenger.Open(m_testSettings, ownIP, GetComputerName());
        }
    }
    CWspSettings m_testSettings;
    CMessenger m_testMessenger;
};

// Whether a test's send window gets an open messenger.
enum class Network
{
    kClosed,
    kOpen
};

// A send window, with settings and a messenger of its own, that counts its sends.
class CTestWspDlg : private CTestMessengerHolder, public CWspDlg
{
public:
    explicit CTestWspDlg(Network network = Network::kClosed)
        : CTestMessengerHolder(network == Network::kOpen), CWspDlg(m_testMessenger, m_testSettings)
    {
    }
    void OnSend() override { ++m_sends; }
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
