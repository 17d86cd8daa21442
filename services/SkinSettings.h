#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "services/SkinInfo.h"

class CSkinFile;
class CWspSettings;

// The skin and the settings every window draws with, and who this copy is:
// what a window asks to look right and to name its user.
class CSkinSettings
{
public:
    // The settings in memory; every write to the settings file goes through it.
    virtual CWspSettings& GetSettings() = 0;
    // The current skin: its pictures, colours and link, read once per skin change.
    virtual const CSkinFile& GetSkin() const = 0;
    // Applies and stores the skin of description file skinFile, read as info,
    // in every open window; false (after saying why) when it is refused.
    virtual bool ChangeSkin(const CString& skinFile, const SKININFO& info) = 0;
    // Whether the windows draw the raised 3D border (the options' "3D border").
    virtual BOOL Get3DBorder() const = 0;

    // Who this copy is.
    virtual CString GetOwnIP() const = 0;
    virtual CString GetComputerName() const = 0;
    virtual CString GetFullName() const = 0;
    // 1 normal, 2 auto reply, 3 deny receiving, 4 hide me.
    virtual int GetReceiveMode() const = 0;

protected:
    ~CSkinSettings() = default;
};
