/*
 * Gives a window under test the settings and skin found in the test's environment, while only
 * recording any skin change.
 */
#include "tests/support/FakeSkinSettings.h"

CFakeSkinSettings::CFakeSkinSettings()
{
    m_settings.LoadSettings();
    // Must follow LoadSettings, since the skin's file name and folder are read from those
    // settings.
    m_skin.Load(m_settings.m_strSkinFileName, m_settings.m_strSkinDirectory);
}

bool CFakeSkinSettings::ChangeSkin(const CString& skinFile, const SKININFO&)
{
    m_skinChanges.push_back(skinFile);
    return m_bChangeSkinAnswer;
}
