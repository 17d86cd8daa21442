#pragma once

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"
#include "platform/play/PlayTypes.h"

// One room found by the room enumeration, as the room list shows it.
class CSessionInfo : public CObject
{
public:
    CString m_strName; // the room title
    CPlayGuid m_guidInstance;
    DWORD m_dwMaxPlayers = 0;
    DWORD m_dwCurrentPlayers = 0;
};
