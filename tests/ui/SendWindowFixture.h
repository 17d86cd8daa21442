#pragma once

#include "app/WspDlg.h"
#include "appcore/WspSettings.h"
#include "core/ProgramDirectory.h"
#include "messenger/Messenger.h"
#include "platform/base/MessageBox.h"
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

// The messenger of a test's send window, made before the window and gone after it.
struct CTestMessengerHolder
{
    CMessenger m_testMessenger;
};

// A send window, with a messenger of its own, that counts its sends.
class CTestWspDlg : private CTestMessengerHolder, public CWspDlg
{
public:
    CTestWspDlg() : CWspDlg(m_testMessenger) {}
    void OnSend() override { ++m_sends; }
    using CWspDlg::GetTransition;
    int m_sends = 0;
};

// The send window as another window takes it: through one of its roles.
template <typename Role> Role& As(CWspDlg& window)
{
    return window;
}

// The program directory of a send window under test: the send window opens
// the program's fixed ports, so its test programs take the fixed-port lock.
class SendWindowFixture : public ProgramDirFixture
{
};
