#pragma once

#include "appcore/WspSettings.h"
#include "core/ProgramDirectory.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Profile.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/ScriptedPrompt.h"
#include "platform/ui/Sound.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// A program directory holding a copy of the default skin (TW_DEFAULT_SKIN_DIR,
// which the test target defines), a settings folder of its own, a prompt that
// answers nothing, and the sounds the program asked for. A window test builds
// its window in it with fakes of the roles the window takes.
class ProgramDirFixture : public ::testing::Test
{
protected:
    ProgramDirFixture()
        : m_config("TANDEMWISP_CONFIG", m_configDir.Path().c_str()),
          m_home("TANDEMWISP_HOME", m_homeDir.Path().c_str())
    {
        std::filesystem::copy(TW_DEFAULT_SKIN_DIR, m_homeDir.Path().c_str(),
                              std::filesystem::copy_options::recursive);
        m_cwd = std::make_unique<ScopedCurrentDir>(m_homeDir.Path());
        InitProgramDirectory();
        SetSoundSinkForTesting([this](const CString& path) { m_sounds.push_back(path); });
    }
    ~ProgramDirFixture() override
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
        return Eventually(done, std::chrono::milliseconds(timeoutMs));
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
