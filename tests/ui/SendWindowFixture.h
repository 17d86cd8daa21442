#pragma once

#include "app/WspDlg.h"
#include "app/WspSettings.h"
#include "core/ProgramDirectory.h"
#include "messenger/Messenger.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Profile.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "platform/ui/Sound.h"
#include "tests/unit/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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

// A program directory holding a copy of the default skin, a settings folder of
// its own, a prompt that answers nothing, and the sounds the program asked for.
class SendWindowFixture : public ::testing::Test
{
protected:
    SendWindowFixture()
        : m_config("TANDEMWISP_CONFIG", m_configDir.Path().c_str()),
          m_home("TANDEMWISP_HOME", m_homeDir.Path().c_str())
    {
        std::filesystem::copy(TW_DEFAULT_SKIN_DIR, m_homeDir.Path().c_str(),
                              std::filesystem::copy_options::recursive);
        m_cwd = std::make_unique<ScopedCurrentDir>(m_homeDir.Path());
        InitProgramDirectory();
        SetSoundSinkForTesting([this](const CString& path) { m_sounds.push_back(path); });
    }
    ~SendWindowFixture() override
    {
        SetSoundSinkForTesting({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes the first-run settings, then the given keys over them, as a
    // settings file left by an earlier run.
    void WriteSettings(const std::map<std::pair<CString, CString>, CString>& keys)
    {
        CWspSettings first;
        ASSERT_TRUE(first.LoadSettings());
        for (const auto& [where, value] : keys)
            ASSERT_TRUE(WritePrivateProfileString(where.first, where.second, value, CWspSettings::kFileName));
    }

    CString ReadSetting(const CString& section, const CString& key)
    {
        return GetPrivateProfileString(section, key, "<missing>", CWspSettings::kFileName);
    }

    // Runs the event loop until done() holds or the deadline passes.
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    TempDir m_configDir;
    TempDir m_homeDir;
    ScopedEnv m_config;
    ScopedEnv m_home;
    std::unique_ptr<ScopedCurrentDir> m_cwd;
    CScriptedPrompt m_prompt;
    CScopedPrompt m_scopedPrompt{m_prompt};
    std::vector<CString> m_sounds;
};
