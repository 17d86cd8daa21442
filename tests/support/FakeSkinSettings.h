#pragma once

#include "appcore/PopupPacket.h"
#include "appcore/WspSettings.h"
#include "platform/base/String.h"
#include "services/SkinFile.h"
#include "services/SkinSettings.h"

#include <vector>

// Skin and settings for a window under test: the settings read from the
// settings folder of the environment (a test's own, see ProgramDirFixture)
// and the skin they name, with the identity answers settable. ChangeSkin only
// records the description file and answers m_bChangeSkinAnswer.
class CFakeSkinSettings : public CSkinSettings
{
public:
    CFakeSkinSettings();

    CWspSettings& GetSettings() override { return m_settings; }
    const CSkinFile& GetSkin() const override { return m_skin; }
    bool ChangeSkin(const CString& skinFile, const SKININFO& info) override;
    BOOL Get3DBorder() const override { return m_b3DBorder; }
    CString GetOwnIP() const override { return m_strOwnIP; }
    CString GetComputerName() const override { return m_strComputerName; }
    CString GetFullName() const override { return m_settings.m_strFullName; }
    int GetReceiveMode() const override { return m_nReceiveMode; }

    CWspSettings m_settings;
    CSkinFile m_skin;
    BOOL m_b3DBorder = FALSE;
    CString m_strOwnIP = "127.0.0.1";
    CString m_strComputerName = "fakecomputer";
    int m_nReceiveMode = PopupPacket::kNormal;
    bool m_bChangeSkinAnswer = true;
    // The description files ChangeSkin was asked for, in order.
    std::vector<CString> m_skinChanges;
};
