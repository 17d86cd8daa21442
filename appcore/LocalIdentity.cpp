/*
 * Works out this machine's identity: the short OS name told to peers that ask, and the IP address
 * this copy uses. With the quick-start option, a stored address is preferred, and a newly found
 * one is written back to the profile.
 */
#include "appcore/LocalIdentity.h"

#include "appcore/WspSettings.h"
#include "platform/base/Network.h"
#include "platform/base/Profile.h"
#include "platform/base/TextField.h"

#include <cstddef>

#include <sys/utsname.h>

namespace {

// What the peers that ask are told at most.
constexpr std::size_t kOSNameLength = 24;

} // namespace

CString GetOSName()
{
    utsname names{};
    // A failed uname gives an empty name.
    if (uname(&names) != 0)
        return CString();
    // The release up to its second dot: "6.1.0-18-amd64" gives "6.1".
    CString release(names.release);
    const int firstDot = release.Find('.');
    if (firstDot >= 0) {
        int end = firstDot + 1;
        // Only digits after the first dot are kept, so "5.10-rc3" gives "5.10", and a release
        // without a dot is kept whole.
        while (end < release.GetLength() && release[end] >= '0' && release[end] <= '9')
            ++end;
        release = release.Left(end);
    }
    return CutUtf8(CString(names.sysname) + " " + release, kOSNameLength);
}

bool IsUsableStoredAddress(const CString& address)
{
    // A fixed address is the only one this copy holds.
    if (address.IsEmpty() || !IsOwnIPAddress(address))
        return false;
    return !IsLoopbackAddress(address) || HasFixedOwnAddress();
}

// Under quick start, a stored address that still passes IsUsableStoredAddress is used without a
// lookup. Otherwise the current address is looked up and, under quick start, stored when it
// differs. storeFailed is set only by a failed write, and an empty lookup result is returned but
// never stored.
CString ChooseOwnIP(CWspSettings& settings, bool& storeFailed)
{
    storeFailed = false;
    const bool quickStart = settings.m_nQuickStart != 0;
    if (quickStart && IsUsableStoredAddress(settings.m_strLocalIP))
        return settings.m_strLocalIP;
    CString address = GetOwnIPAddress();
    if (!address.IsEmpty() && quickStart && address != settings.m_strLocalIP) {
        settings.m_strLocalIP = address;
        storeFailed = !WritePrivateProfileString("Misc", "LocalIP", address, CWspSettings::kFileName);
    }
    return address;
}
