/*
 * Keeps the program's settings in a private profile file: reads them into members, writes them
 * back and builds file paths from them. LoadSettings chooses one of two paths. With no file,
 * WriteFirstRun sets and writes every default. With a file, ReadExisting reads the keys, then the
 * three window rectangles and the recent recipients follow. Every write goes through
 * CProfileWriter, which gathers failures so that each writing method returns one bool. The skin
 * file paths are derived only after the skin directory is known. RewriteMovedProgramDirectory
 * points the stored paths at a new program directory when [Main] Directory no longer matches.
 */
#include "app/WspSettings.h"

#include "core/ProgramDirectory.h"
#include "platform/base/File.h"
#include "platform/base/Network.h"
#include "platform/base/Profile.h"

namespace {

constexpr const char* kFile = CWspSettings::kFileName;

// Short texts are read as into a buffer of 100 bytes, the recent recipients as
// into one of 50; paths are read whole.
constexpr std::size_t kTextLength = 99;
constexpr std::size_t kRecentLength = 49;

CString ReadText(const char* section, const char* key, const CString& defaultValue)
{
    return GetPrivateProfileString(section, key, defaultValue, kFile, kTextLength);
}

CString ReadPath(const char* section, const char* key, const CString& defaultValue)
{
    return GetPrivateProfileString(section, key, defaultValue, kFile);
}

// The default is returned when the key is absent from the file.
int ReadInt(const char* section, const char* key, int defaultValue)
{
    return GetPrivateProfileInt(section, key, defaultValue, kFile);
}

// Writes key after key and remembers whether any write failed, so that a
// sequence of writes reports one result.
class CProfileWriter
{
public:
    // A failed write clears m_bOk for good and the following writes still run, so a later success
    // cannot hide an earlier failure.
    void Text(const CString& section, const CString& key, const CString& value)
    {
        if (!WritePrivateProfileString(section, key, value, kFile))
            m_bOk = false;
    }
    // Stored as decimal text: 10 is written as "10".
    void Int(const char* section, const char* key, int value)
    {
        Text(section, key, StringFormat("%d", value));
    }
    // The keys are Left, Right, Top and Bottom, the same keys that ReadRect reads back.
    void Rect(const char* section, const CWspSettings::WindowRect& rect)
    {
        Int(section, "Left", rect.left);
        Int(section, "Right", rect.right);
        Int(section, "Top", rect.top);
        Int(section, "Bottom", rect.bottom);
    }
    bool Ok() const { return m_bOk; }

private:
    // Starts true, so a writer that wrote nothing reports success.
    bool m_bOk = true;
};

// LoadSettings and RewriteMovedProgramDirectory both decide on this check, made on the path from
// GetSettingsPath.
bool SettingsFileExists()
{
    CFileStatus status;
    return CFile::GetStatus(CWspSettings::GetSettingsPath(), status);
}

// The fallbacks for first run and for any coordinate that ReadRect finds below 1.
const CWspSettings::WindowRect kSendRect{240, 100, 650, 300};
const CWspSettings::WindowRect kBuddyRect{100, 100, 240, 300};
const CWspSettings::WindowRect kConfirmRect{240, 50, 650, 100};

} // namespace

// An empty lookup falls back to GetOwnIPAddress, so WriteFirstRun always has a callable lookup.
CWspSettings::CWspSettings(AddressLookup lookup)
    : m_lookupOwnAddress(lookup ? std::move(lookup) : AddressLookup(GetOwnIPAddress))
{
}

CString CWspSettings::GetSettingsPath()
{
    return ProfilePath(kFileName);
}

// Returns false only when a write fails; missing or bad keys are read as their defaults and do not
// count.
bool CWspSettings::LoadSettings()
{
    // On first run the file is created from defaults; nothing is read, not even the rectangles or
    // the recent list.
    if (!SettingsFileExists())
        return WriteFirstRun();

    ReadExisting();
    bool ok = true;
    // The rectangles in the order the keys are read; each corrected coordinate
    // is written back at once.
    ok = ReadRect("SendPos", m_rcSend, kSendRect) && ok;
    // ReadRect stands before "&& ok" so that every rectangle is still read, and corrected, after
    // an earlier one failed to write.
    ok = ReadRect("BuddyPos", m_rcBuddy, kBuddyRect) && ok;
    ok = ReadRect("ConfirmDlgPos", m_rcConfirm, kConfirmRect) && ok;

    // Keys "1" to kRecentCount under [Address] fill list slots 0 to kRecentCount-1; a missing key
    // gives an empty entry.
    for (int n = 1; n <= kRecentCount; ++n)
        m_listRecent.SetAt(n - 1, GetPrivateProfileString("Address", StringFormat("%d", n), "", kFile,
                                                          kRecentLength));
    return ok;
}

// Only first run uses this. For example, "/opt/wsp" gives "/opt/wsp/Send.wav" and "/opt/wsp/Down".
// ReadExisting builds the same defaults inline.
void CWspSettings::SetPathsUnder(const CString& directory)
{
    m_strSendPath = directory + "/Send.wav";
    m_strReceivePath = directory + "/Receive.wav";
    m_strBellPath = directory + "/Bell.wav";
    m_strStampPath = directory + "/Stamp.wav";
    m_strDownFolder = directory + "/Down";
}

// For example, "Skin/Default/" gives "Skin/Default/Send.bmp". Must run after m_strSkinDirectory is
// set, because these paths are not stored in the file.
void CWspSettings::DeriveSkinPaths()
{
    // The directory text ends with "/", so the file names follow it directly.
    m_strSendBmpPath = m_strSkinDirectory + "Send.bmp";
    m_strReceiveBmpPath = m_strSkinDirectory + "Receive.bmp";
    m_strNetworkBmpPath = m_strSkinDirectory + "Network.bmp";
    m_strSendStampPath = m_strSkinDirectory + "SendStamp.mmc";
    m_strReceiveStampPath = m_strSkinDirectory + "ReceiveStamp.mmc";
    m_strBellMmcPath = m_strSkinDirectory + "Bell.mmc";
}

// The members take their defaults even when the writes fail; only the return value reports the
// failure.
bool CWspSettings::WriteFirstRun()
{
    const CString programDir = GetProgramDirectory();

    m_strFullName = "Noname";
    m_strCompany = "None";
    m_strEMail = "None";
    m_strSmtpServer = "None";
    SetPathsUnder(programDir);
    m_nSendCheck = m_nReceiveCheck = m_nBellCheck = m_nStampCheck = 1;
    m_nConfirmCheck = 1;
    m_nClearCheck = 1;
    m_nMinimizeCheck = 0;
    m_nAutoAddressStore = 1;
    m_nQuickStart = 1;
    m_n3DBorderCheck = 1;
    m_nEmailNotice = 1;
    m_nAddressbookNotice = 1;
    m_nSendAlwaysOnTop = 0;
    m_nBuddyAlwaysOnTop = 1;
    m_nConfirmAlwaysOnTop = 0;
    m_nChatAlwaysOnTop = 0;
    m_nBuddyVisible = 1;
    m_nConfirmVisible = 1;
    m_nOpenType = 3;
    m_nOpenSpeed = 10;
    // Written as it stands, without the ValidBoxCapacity check that ReadExisting applies to read
    // values.
    m_nSentMessageNumber = kDefaultBoxCapacity;
    m_nReceivedMessageNumber = kDefaultBoxCapacity;
    m_strSendTitleFont = "0 0 0";
    m_strSendTextFont = "0 0 0";
    m_strSendTitleBkg = "217 229 252";
    m_strSendTextBkg = "255 255 255";
    m_strChatFont = "255 255 255";
    m_strChatBackground = "0 0 0";
    m_strSkinVersion = "3.0";
    // Here the skin paths are absolute under the program directory, while ReadExisting falls back
    // to relative ones.
    m_strSkinDirectory = programDir + "/Skin/Default/";
    m_strSkinFileName = programDir + "/Skin/Default.skn";
    m_rcSend = kSendRect;
    m_rcBuddy = kBuddyRect;
    m_rcConfirm = kConfirmRect;

    CProfileWriter write;
    write.Text("Main", "Directory", programDir);
    write.Text("PersonalInfo", "FullName", m_strFullName);
    write.Text("PersonalInfo", "Company", m_strCompany);
    write.Text("PersonalInfo", "EMail", m_strEMail);
    write.Text("PersonalInfo", "SMTP", m_strSmtpServer);
    write.Text("Sound", "SendPath", m_strSendPath);
    write.Text("Sound", "ReceivePath", m_strReceivePath);
    write.Text("Sound", "BellPath", m_strBellPath);
    write.Text("Sound", "StampPath", m_strStampPath);
    write.Int("Sound", "SendCheck", m_nSendCheck);
    write.Int("Sound", "ReceiveCheck", m_nReceiveCheck);
    write.Int("Sound", "BellCheck", m_nBellCheck);
    write.Int("Sound", "StampCheck", m_nStampCheck);
    write.Int("Misc", "ConfirmCheck", m_nConfirmCheck);
    write.Int("Misc", "ClearCheck", m_nClearCheck);
    write.Int("Misc", "MinimizeCheck", m_nMinimizeCheck);
    write.Int("Misc", "AutoAddressStore", m_nAutoAddressStore);
    write.Int("Misc", "QuickStart", m_nQuickStart);
    write.Int("Misc", "3DBorderCheck", m_n3DBorderCheck);
    // A failed lookup leaves the address as it was.
    if (const CString ownAddress = m_lookupOwnAddress(); !ownAddress.IsEmpty())
        m_strLocalIP = ownAddress;
    // Holds the looked-up address, or the earlier m_strLocalIP when the lookup returned empty
    // text.
    write.Text("Misc", "LocalIP", m_strLocalIP);
    write.Text("Misc", "DownFolder", m_strDownFolder);
    write.Int("AlwaysOnTop", "Send", m_nSendAlwaysOnTop);
    write.Int("AlwaysOnTop", "Buddy", m_nBuddyAlwaysOnTop);
    write.Int("AlwaysOnTop", "Confirm", m_nConfirmAlwaysOnTop);
    write.Int("AlwaysOnTop", "Chat", m_nChatAlwaysOnTop);
    write.Int("Visible", "Buddy", m_nBuddyVisible);
    write.Int("Visible", "Confirm", m_nConfirmVisible);
    write.Int("Open", "Type", m_nOpenType);
    write.Int("Open", "Speed", m_nOpenSpeed);
    write.Int("MailBox", "Sent message number", m_nSentMessageNumber);
    write.Int("MailBox", "Received message number", m_nReceivedMessageNumber);
    // The two text colours of the send window are left to their defaults.
    write.Text("Color", "SendTitleBkg", m_strSendTitleBkg);
    write.Text("Color", "SendTextBkg", m_strSendTextBkg);
    write.Text("Color", "ChatFont", m_strChatFont);
    write.Text("Color", "ChatBackground", m_strChatBackground);
    write.Int("Misc", "EmailNotice", m_nEmailNotice);
    write.Int("Misc", "AddressbookNotice", m_nAddressbookNotice);
    write.Text("Skin", "Version", m_strSkinVersion);
    write.Text("Skin", "Directory", m_strSkinDirectory);
    write.Text("Skin", "FileName", m_strSkinFileName);
    write.Rect("SendPos", m_rcSend);
    write.Rect("BuddyPos", m_rcBuddy);
    write.Rect("ConfirmDlgPos", m_rcConfirm);

    // Runs after m_strSkinDirectory was set above.
    DeriveSkinPaths();

    // Every recent key is written empty, so the next LoadSettings reads kRecentCount empty
    // entries, matching the cleared list.
    m_listRecent.Clear();
    for (int n = 1; n <= kRecentCount; ++n)
        write.Text("Address", StringFormat("%d", n), "");
    return write.Ok();
}

// Each missing key falls back to the same value that first run writes, except the skin paths.
// Nothing here writes, so nothing is reported.
void CWspSettings::ReadExisting()
{
    const CString programDir = GetProgramDirectory();

    m_strFullName = ReadText("PersonalInfo", "FullName", "Noname");
    m_strCompany = ReadText("PersonalInfo", "Company", "None");
    m_strEMail = ReadText("PersonalInfo", "EMail", "None");
    m_strSmtpServer = ReadText("PersonalInfo", "SMTP", "None");

    m_strSendPath = ReadPath("Sound", "SendPath", programDir + "/Send.wav");
    m_strReceivePath = ReadPath("Sound", "ReceivePath", programDir + "/Receive.wav");
    m_strBellPath = ReadPath("Sound", "BellPath", programDir + "/Bell.wav");
    m_strStampPath = ReadPath("Sound", "StampPath", programDir + "/Stamp.wav");
    m_nSendCheck = ReadInt("Sound", "SendCheck", 1);
    m_nReceiveCheck = ReadInt("Sound", "ReceiveCheck", 1);
    m_nBellCheck = ReadInt("Sound", "BellCheck", 1);
    m_nStampCheck = ReadInt("Sound", "StampCheck", 1);

    m_nConfirmCheck = ReadInt("Misc", "ConfirmCheck", 1);
    m_nClearCheck = ReadInt("Misc", "ClearCheck", 1);
    m_nMinimizeCheck = ReadInt("Misc", "MinimizeCheck", 0);
    m_nAutoAddressStore = ReadInt("Misc", "AutoAddressStore", 1);
    m_nQuickStart = ReadInt("Misc", "QuickStart", 1);
    m_n3DBorderCheck = ReadInt("Misc", "3DBorderCheck", 1);

    m_nSendAlwaysOnTop = ReadInt("AlwaysOnTop", "Send", 0);
    m_nBuddyAlwaysOnTop = ReadInt("AlwaysOnTop", "Buddy", 1);
    m_nConfirmAlwaysOnTop = ReadInt("AlwaysOnTop", "Confirm", 0);
    m_nChatAlwaysOnTop = ReadInt("AlwaysOnTop", "Chat", 0);

    // Without quick start the own address is looked up at start instead.
    if (m_nQuickStart)
        m_strLocalIP = ReadText("Misc", "LocalIP", m_strLocalIP);

    // When quick start is off, m_strLocalIP keeps the value it already had in memory; when it is
    // on, that value is also the default for a missing key.
    m_nBuddyVisible = ReadInt("Visible", "Buddy", 1);
    m_nConfirmVisible = ReadInt("Visible", "Confirm", 1);

    m_nEmailNotice = ReadInt("Misc", "EmailNotice", 1);
    m_nAddressbookNotice = ReadInt("Misc", "AddressbookNotice", 1);
    m_strDownFolder = ReadPath("Misc", "DownFolder", programDir + "/Down");

    m_nOpenType = ReadInt("Open", "Type", 3);
    m_nOpenSpeed = ReadInt("Open", "Speed", 10);

    // Read capacities pass through ValidBoxCapacity before they are used.
    m_nSentMessageNumber = ValidBoxCapacity(ReadInt("MailBox", "Sent message number", kDefaultBoxCapacity));
    m_nReceivedMessageNumber =
        ValidBoxCapacity(ReadInt("MailBox", "Received message number", kDefaultBoxCapacity));

    m_strSkinVersion = ReadText("Skin", "Version", "3.0");
    // These defaults are relative, unlike the absolute ones that first run writes.
    m_strSkinDirectory = ReadPath("Skin", "Directory", "Skin/Default/");
    m_strSkinFileName = ReadPath("Skin", "FileName", "Skin/Default.skn");

    m_strSendTitleFont = ReadText("Color", "SendTitleFont", "0 0 0");
    m_strSendTextFont = ReadText("Color", "SendTextFont", "0 0 0");
    m_strSendTitleBkg = ReadText("Color", "SendTitleBkg", "217 229 252");
    m_strSendTextBkg = ReadText("Color", "SendTextBkg", "255 255 255");
    m_strChatFont = ReadText("Color", "ChatFont", "255 255 255");
    m_strChatBackground = ReadText("Color", "ChatBackground", "0 0 0");

    // The skin directory was read just above, so the derived paths follow it.
    DeriveSkinPaths();
}

// Each coordinate is read with -1 as its default, so a missing key or any value below 1 is
// replaced and written back. For example, Left=0 under SendPos becomes 240 and "240" is stored.
// Returns only the result of those writes, which is true when nothing needed correcting.
bool CWspSettings::ReadRect(const char* section, WindowRect& rect, const WindowRect& defaults)
{
    CProfileWriter write;
    const auto readCoordinate = [&](const char* key, int defaultValue) {
        const int value = ReadInt(section, key, -1);
        if (value >= 1)
            return value;
        write.Int(section, key, defaultValue);
        return defaultValue;
    };
    rect.left = readCoordinate("Left", defaults.left);
    rect.right = readCoordinate("Right", defaults.right);
    rect.top = readCoordinate("Top", defaults.top);
    rect.bottom = readCoordinate("Bottom", defaults.bottom);
    return write.Ok();
}

// Writes the personal, sound, misc, open, mailbox, colour and skin keys. The always-on-top,
// visibility and notice keys, the rectangles and the recent recipients are not written here;
// SaveAddressSetting writes the recent ones.
bool CWspSettings::SaveSettings() const
{
    CProfileWriter write;
    write.Text("Main", "Directory", GetProgramDirectory());
    write.Text("PersonalInfo", "FullName", m_strFullName);
    write.Text("PersonalInfo", "Company", m_strCompany);
    write.Text("PersonalInfo", "EMail", m_strEMail);
    write.Text("PersonalInfo", "SMTP", m_strSmtpServer);
    write.Text("Sound", "SendPath", m_strSendPath);
    write.Text("Sound", "ReceivePath", m_strReceivePath);
    write.Text("Sound", "BellPath", m_strBellPath);
    write.Text("Sound", "StampPath", m_strStampPath);
    write.Int("Sound", "SendCheck", m_nSendCheck);
    write.Int("Sound", "ReceiveCheck", m_nReceiveCheck);
    write.Int("Sound", "StampCheck", m_nStampCheck);
    write.Int("Sound", "BellCheck", m_nBellCheck);
    write.Int("Misc", "ConfirmCheck", m_nConfirmCheck);
    write.Int("Misc", "ClearCheck", m_nClearCheck);
    write.Int("Misc", "MinimizeCheck", m_nMinimizeCheck);
    write.Int("Misc", "AutoAddressStore", m_nAutoAddressStore);
    write.Text("Misc", "DownFolder", m_strDownFolder);
    write.Int("Misc", "QuickStart", m_nQuickStart);
    write.Int("Misc", "3DBorderCheck", m_n3DBorderCheck);
    write.Text("Misc", "LocalIP", m_strLocalIP);
    write.Int("Open", "Type", m_nOpenType);
    write.Int("Open", "Speed", m_nOpenSpeed);
    write.Int("MailBox", "Sent message number", m_nSentMessageNumber);
    write.Int("MailBox", "Received message number", m_nReceivedMessageNumber);
    write.Text("Color", "SendTitleFont", m_strSendTitleFont);
    write.Text("Color", "SendTextFont", m_strSendTextFont);
    write.Text("Color", "SendTitleBkg", m_strSendTitleBkg);
    write.Text("Color", "SendTextBkg", m_strSendTextBkg);
    write.Text("Color", "ChatFont", m_strChatFont);
    write.Text("Color", "ChatBackground", m_strChatBackground);
    write.Text("Skin", "Version", m_strSkinVersion);
    write.Text("Skin", "Directory", m_strSkinDirectory);
    write.Text("Skin", "FileName", m_strSkinFileName);
    return write.Ok();
}

// Every slot is written, empty ones included, so stale keys from a longer list are overwritten.
bool CWspSettings::SaveAddressSetting() const
{
    CProfileWriter write;
    for (int n = 1; n <= kRecentCount; ++n)
        write.Text("Address", StringFormat("%d", n), m_listRecent.GetAt(n - 1));
    return write.Ok();
}

// The members change before the writes, so a false return leaves memory updated but the file
// possibly partly old.
bool CWspSettings::SetPersonalInfo(const CString& name, const CString& company, const CString& email,
                                   const CString& smtp)
{
    m_strFullName = name;
    m_strCompany = company;
    m_strEMail = email;
    m_strSmtpServer = smtp;
    CProfileWriter write;
    write.Text("PersonalInfo", "FullName", m_strFullName);
    write.Text("PersonalInfo", "Company", m_strCompany);
    write.Text("PersonalInfo", "EMail", m_strEMail);
    write.Text("PersonalInfo", "SMTP", m_strSmtpServer);
    return write.Ok();
}

BOOL CWspSettings::IsSameSubnet(const CString& ip) const
{
    // Each side up to its own last "."; a side without one counts as empty.
    const auto network = [](const CString& address) {
        const int dot = address.ReverseFind('.');
        return dot < 0 ? CString() : address.Left(dot);
    };
    return network(ip) == network(m_strLocalIP) ? TRUE : FALSE;
}

// Returns true when a rewrite was attempted, with *writeFailed telling whether any write failed.
// Returns false when there is no file or when the stored directory matches; a missing key reads as
// kDefaultDirectory.
bool CWspSettings::RewriteMovedProgramDirectory(const CString& currentDir, bool* writeFailed)
{
    if (writeFailed)
        *writeFailed = false;
    if (!SettingsFileExists())
        return false;
    if (ReadPath("Main", "Directory", kDefaultDirectory) == currentDir)
        return false;

    // [Main] Directory goes last, so a start that could not write it finds the
    // old directory again next time and repeats the rewrite.
    CProfileWriter write;
    write.Text("Skin", "Version", "3.0");
    write.Text("Skin", "Directory", currentDir + "/Skin/Default/");
    write.Text("Skin", "Filename", currentDir + "/Skin/Default.skn");
    write.Text("Sound", "SendPath", currentDir + "/Send.wav");
    write.Text("Sound", "ReceivePath", currentDir + "/Receive.wav");
    write.Text("Sound", "BellPath", currentDir + "/Bell.wav");
    write.Text("Sound", "StampPath", currentDir + "/Stamp.wav");
    write.Text("Misc", "DownFolder", currentDir + "/Down");
    write.Text("Main", "Directory", currentDir);
    if (writeFailed)
        *writeFailed = !write.Ok();
    return true;
}
