#include "appcore/WspSettings.h"

#include "core/ProgramDirectory.h"
#include "platform/base/File.h"
#include "platform/base/Network.h"
#include "platform/base/Profile.h"

#include <algorithm>

namespace {

using S = CWspSettings;
using Key = CWspSettings::Key;
using Kind = CWspSettings::Kind;
using Value = CWspSettings::Value;
using WindowRect = CWspSettings::WindowRect;

constexpr const char* kFile = CWspSettings::kFileName;

// The largest window coordinate taken from the file. Each value is checked on
// its own (right need not exceed left): a coordinate near the int limit would
// overflow when a size or an offset is added to it, and no screen is wider or
// taller than this.
constexpr int kMaxCoordinate = 32767;

// Short texts are read up to 99 characters, the recent recipients up to 49;
// paths are read whole.
constexpr std::size_t kTextLength = 99;
constexpr std::size_t kRecentLength = 49;

// The places of a key in the first-run write-out, SaveSettings, the reading of
// an existing file and the moved-directory rewrite; 0 where it takes no part.
struct Places
{
    int firstRun;
    int save;
    int read;
    int moved;
};

constexpr Value Txt(const char* text)
{
    return Value{text, 0, false};
}
// A text under the program directory.
constexpr Value InP(const char* text)
{
    return Value{text, 0, true};
}
constexpr Value Num(int number)
{
    return Value{"", number, false};
}

Key MakeKey(const char* section, const char* name, Kind kind, Value missing, Value firstRun, Places places)
{
    Key key{};
    key.section = section;
    key.name = name;
    key.kind = kind;
    key.missing = missing;
    key.firstRun = firstRun;
    key.firstRunOrder = places.firstRun;
    key.saveOrder = places.save;
    key.readOrder = places.read;
    key.movedOrder = places.moved;
    return key;
}

Key TextKey(const char* section, const char* name, CString S::*field, Value missing, Value firstRun,
            Places places)
{
    Key key = MakeKey(section, name, Kind::Text, missing, firstRun, places);
    key.text = field;
    return key;
}

Key PathKey(const char* section, const char* name, CString S::*field, Value missing, Value firstRun,
            Places places)
{
    Key key = MakeKey(section, name, Kind::Path, missing, firstRun, places);
    key.text = field;
    return key;
}

// A number whose first-run value is its default.
Key IntKey(const char* section, const char* name, int S::*field, int value, Places places,
           Kind kind = Kind::Int)
{
    Key key = MakeKey(section, name, kind, Num(value), Num(value), places);
    key.number = field;
    return key;
}

// One coordinate of a window rectangle; its default is also its first-run value.
Key CoordinateKey(const char* section, const char* name, WindowRect S::*rect, int WindowRect::*coordinate,
                  int value, Places places)
{
    Key key = MakeKey(section, name, Kind::Coordinate, Num(value), Num(value), places);
    key.rect = rect;
    key.coordinate = coordinate;
    return key;
}

// The four coordinates of a rectangle: Left, Right, Top, Bottom, in that order
// from the given places on.
void AddRect(std::vector<Key>& keys, const char* section, WindowRect S::*rect, const WindowRect& value,
             int firstRun, int read)
{
    keys.push_back(
        CoordinateKey(section, "Left", rect, &WindowRect::left, value.left, {firstRun, 0, read, 0}));
    keys.push_back(CoordinateKey(section, "Right", rect, &WindowRect::right, value.right,
                                 {firstRun + 1, 0, read + 1, 0}));
    keys.push_back(
        CoordinateKey(section, "Top", rect, &WindowRect::top, value.top, {firstRun + 2, 0, read + 2, 0}));
    keys.push_back(CoordinateKey(section, "Bottom", rect, &WindowRect::bottom, value.bottom,
                                 {firstRun + 3, 0, read + 3, 0}));
}

std::vector<Key> BuildKeys()
{
    // clang-format off
    std::vector<Key> keys = {
        //      section        key                 field                       missing                   first run                  first save read moved
        PathKey("Main",         "Directory",       nullptr,                    Txt(S::kDefaultDirectory), InP(""),                  {1,  1,  0,  9}),
        TextKey("PersonalInfo", "FullName",        &S::m_strFullName,          Txt("Noname"),            Txt("Noname"),             {2,  2,  1,  0}),
        TextKey("PersonalInfo", "Company",         &S::m_strCompany,           Txt("None"),              Txt("None"),               {3,  3,  2,  0}),
        TextKey("PersonalInfo", "EMail",           &S::m_strEMail,             Txt("None"),              Txt("None"),               {4,  4,  3,  0}),
        TextKey("PersonalInfo", "SMTP",            &S::m_strSmtpServer,        Txt("None"),              Txt("None"),               {5,  5,  4,  0}),
        PathKey("Sound",        "SendPath",        &S::m_strSendPath,          InP("/Send.wav"),         InP("/Send.wav"),          {6,  6,  5,  4}),
        PathKey("Sound",        "ReceivePath",     &S::m_strReceivePath,       InP("/Receive.wav"),      InP("/Receive.wav"),       {7,  7,  6,  5}),
        PathKey("Sound",        "BellPath",        &S::m_strBellPath,          InP("/Bell.wav"),         InP("/Bell.wav"),          {8,  8,  7,  6}),
        PathKey("Sound",        "StampPath",       &S::m_strStampPath,         InP("/Stamp.wav"),        InP("/Stamp.wav"),         {9,  9,  8,  7}),
        //     section          key                 field                       value  first save read moved
        IntKey("Sound",         "SendCheck",        &S::m_nSendCheck,           1,     {10, 10,  9,  0}),
        IntKey("Sound",         "ReceiveCheck",     &S::m_nReceiveCheck,        1,     {11, 11, 10,  0}),
        IntKey("Sound",         "BellCheck",        &S::m_nBellCheck,           1,     {12, 13, 11,  0}),
        IntKey("Sound",         "StampCheck",       &S::m_nStampCheck,          1,     {13, 12, 12,  0}),
        IntKey("Misc",          "ConfirmCheck",     &S::m_nConfirmCheck,        1,     {14, 14, 13,  0}),
        IntKey("Misc",          "ClearCheck",       &S::m_nClearCheck,          1,     {15, 15, 14,  0}),
        IntKey("Misc",          "MinimizeCheck",    &S::m_nMinimizeCheck,       0,     {16, 16, 15,  0}),
        IntKey("Misc",          "AutoAddressStore", &S::m_nAutoAddressStore,    1,     {17, 17, 16,  0}),
        IntKey("Misc",          "QuickStart",       &S::m_nQuickStart,          1,     {18, 19, 17,  0}),
        IntKey("Misc",          "3DBorderCheck",    &S::m_n3DBorderCheck,       1,     {19, 20, 18,  0}),
        // Read only with quick start, with the address in memory as its
        // default; the first run writes the address looked up.
        TextKey("Misc",         "LocalIP",         &S::m_strLocalIP,           Txt(""),                  Txt(""),                   {20, 21, 23,  0}),
        PathKey("Misc",         "DownFolder",      &S::m_strDownFolder,        InP("/Down"),             InP("/Down"),              {21, 18, 28,  8}),
        IntKey("AlwaysOnTop",   "Send",             &S::m_nSendAlwaysOnTop,     0,     {22,  0, 19,  0}),
        IntKey("AlwaysOnTop",   "Buddy",            &S::m_nBuddyAlwaysOnTop,    1,     {23,  0, 20,  0}),
        IntKey("AlwaysOnTop",   "Confirm",          &S::m_nConfirmAlwaysOnTop,  0,     {24,  0, 21,  0}),
        IntKey("AlwaysOnTop",   "Chat",             &S::m_nChatAlwaysOnTop,     0,     {25,  0, 22,  0}),
        IntKey("Visible",       "Buddy",            &S::m_nBuddyVisible,        1,     {26,  0, 24,  0}),
        IntKey("Visible",       "Confirm",          &S::m_nConfirmVisible,      1,     {27,  0, 25,  0}),
        IntKey("Open",          "Type",             &S::m_nOpenType,            3,     {28, 22, 29,  0}),
        IntKey("Open",          "Speed",            &S::m_nOpenSpeed,           10,    {29, 23, 30,  0}),
        IntKey("MailBox",       "Sent message number",     &S::m_nSentMessageNumber,     S::kDefaultBoxCapacity,
                                                                                       {30, 24, 31,  0}, Kind::BoxCapacity),
        IntKey("MailBox",       "Received message number", &S::m_nReceivedMessageNumber, S::kDefaultBoxCapacity,
                                                                                       {31, 25, 32,  0}, Kind::BoxCapacity),
        //      section        key                 field                       missing                   first run                  first save read moved
        TextKey("Color",        "SendTitleFont",   &S::m_strSendTitleFont,     Txt("0 0 0"),             Txt("0 0 0"),              { 0, 26, 36,  0}),
        TextKey("Color",        "SendTextFont",    &S::m_strSendTextFont,      Txt("0 0 0"),             Txt("0 0 0"),              { 0, 27, 37,  0}),
        TextKey("Color",        "SendTitleBkg",    &S::m_strSendTitleBkg,      Txt("217 229 252"),       Txt("217 229 252"),        {32, 28, 38,  0}),
        TextKey("Color",        "SendTextBkg",     &S::m_strSendTextBkg,       Txt("255 255 255"),       Txt("255 255 255"),        {33, 29, 39,  0}),
        TextKey("Color",        "ChatFont",        &S::m_strChatFont,          Txt("255 255 255"),       Txt("255 255 255"),        {34, 30, 40,  0}),
        TextKey("Color",        "ChatBackground",  &S::m_strChatBackground,    Txt("0 0 0"),             Txt("0 0 0"),              {35, 31, 41,  0}),
        IntKey("Misc",          "EmailNotice",      &S::m_nEmailNotice,         1,     {36,  0, 26,  0}),
        IntKey("Misc",          "AddressbookNotice",&S::m_nAddressbookNotice,   1,     {37,  0, 27,  0}),
        TextKey("Skin",         "Version",         &S::m_strSkinVersion,       Txt("3.0"),               Txt("3.0"),                {38, 32, 33,  1}),
        PathKey("Skin",         "Directory",       &S::m_strSkinDirectory,     Txt("Skin/Default/"),     InP("/Skin/Default/"),     {39, 33, 34,  2}),
        PathKey("Skin",         "FileName",        &S::m_strSkinFileName,      Txt("Skin/Default.skn"),  InP("/Skin/Default.skn"),  {40, 34, 35,  3}),
    };
    // clang-format on
    AddRect(keys, "SendPos", &S::m_rcSend, {240, 100, 650, 300}, 41, 42);
    AddRect(keys, "BuddyPos", &S::m_rcBuddy, {100, 100, 240, 300}, 45, 46);
    AddRect(keys, "ConfirmDlgPos", &S::m_rcConfirm, {240, 50, 650, 100}, 49, 50);
    return keys;
}

CString Expand(const Value& value, const CString& programDir)
{
    return value.underProgramDir ? programDir + value.text : CString(value.text);
}

bool IsLocalAddress(const Key& key)
{
    return key.text == &CWspSettings::m_strLocalIP;
}

CString ReadText(const char* section, const char* key, const CString& defaultValue)
{
    return GetPrivateProfileString(section, key, defaultValue, kFile, kTextLength);
}

CString ReadPath(const char* section, const char* key, const CString& defaultValue)
{
    return GetPrivateProfileString(section, key, defaultValue, kFile);
}

int ReadInt(const char* section, const char* key, int defaultValue)
{
    return GetPrivateProfileInt(section, key, defaultValue, kFile);
}

// Gathers keys and writes them all in one save of the file when Ok is asked,
// so that a crash leaves the settings as they were before or after, never
// half of each; one result for the whole sequence.
class CProfileWriter
{
public:
    void Text(const CString& section, const CString& key, const CString& value)
    {
        m_entries.push_back({section, key, value});
    }
    void Int(const char* section, const char* key, int value)
    {
        Text(section, key, StringFormat("%d", value));
    }
    void Rect(const char* section, const WindowRect& rect)
    {
        Int(section, "Left", rect.left);
        Int(section, "Right", rect.right);
        Int(section, "Top", rect.top);
        Int(section, "Bottom", rect.bottom);
    }
    // Writes what was gathered; whether it was saved.
    bool Ok()
    {
        if (!m_entries.empty()) {
            m_bOk = CIniFile(ProfilePath(kFile)).WriteStrings(m_entries) != FALSE;
            m_entries.clear();
        }
        return m_bOk;
    }

private:
    std::vector<CIniFile::Entry> m_entries;
    bool m_bOk = true;
};

bool SettingsFileExists()
{
    CFileStatus status;
    return CFile::GetStatus(CWspSettings::GetSettingsPath(), status);
}

} // namespace

const std::vector<Key>& CWspSettings::Keys()
{
    static const std::vector<Key> keys = BuildKeys();
    return keys;
}

std::vector<const Key*> CWspSettings::KeysInOrder(int Key::*order)
{
    std::vector<const Key*> keys;
    for (const Key& key : Keys())
        if (key.*order > 0)
            keys.push_back(&key);
    std::sort(keys.begin(), keys.end(),
              [order](const Key* a, const Key* b) { return a->*order < b->*order; });
    return keys;
}

CWspSettings::CWspSettings(AddressLookup lookup)
    : m_lookupOwnAddress(lookup ? std::move(lookup) : AddressLookup(GetOwnIPAddress))
{
}

CString CWspSettings::GetSettingsPath()
{
    return ProfilePath(kFileName);
}

bool CWspSettings::LoadSettings()
{
    if (!SettingsFileExists())
        return WriteFirstRun();
    const bool ok = ReadExisting();
    ReadRecent();
    return ok;
}

void CWspSettings::Assign(const Key& key, const Value& value, const CString& programDir)
{
    switch (key.kind) {
    case Kind::Text:
    case Kind::Path:
        if (key.text)
            this->*key.text = Expand(value, programDir);
        break;
    case Kind::Int:
    case Kind::BoxCapacity:
        this->*key.number = value.number;
        break;
    case Kind::Coordinate:
        (this->*key.rect).*key.coordinate = value.number;
        break;
    }
}

CString CWspSettings::TextOf(const Key& key, const CString& programDir) const
{
    switch (key.kind) {
    case Kind::Text:
    case Kind::Path:
        return key.text ? this->*key.text : Expand(key.firstRun, programDir);
    case Kind::Int:
    case Kind::BoxCapacity:
        return StringFormat("%d", this->*key.number);
    case Kind::Coordinate:
        return StringFormat("%d", (this->*key.rect).*key.coordinate);
    }
    return {};
}

bool CWspSettings::WriteKeys(int Key::*order, const char* section) const
{
    const CString programDir = GetProgramDirectory();
    CProfileWriter write;
    for (const Key* key : KeysInOrder(order)) {
        // Without quick start the own address is not read at start, so the
        // one stored stays for when quick start is switched on again.
        if (IsLocalAddress(*key) && !m_nQuickStart && order == &Key::saveOrder)
            continue;
        if (!section || CString(key->section) == section)
            write.Text(key->section, key->name, TextOf(*key, programDir));
    }
    return write.Ok();
}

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

bool CWspSettings::WriteFirstRun()
{
    const CString programDir = GetProgramDirectory();
    // Every field takes its first-run value; the keys the first run does not
    // write (the send window's text colours) take their defaults.
    for (const Key& key : Keys())
        if (!IsLocalAddress(key))
            Assign(key, key.firstRunOrder > 0 ? key.firstRun : key.missing, programDir);

    CProfileWriter write;
    for (const Key* key : KeysInOrder(&Key::firstRunOrder)) {
        // The own address is looked up just before it is written; a failed
        // lookup leaves the address as it was.
        if (IsLocalAddress(*key))
            if (const CString ownAddress = m_lookupOwnAddress(); !ownAddress.IsEmpty())
                m_strLocalIP = ownAddress;
        write.Text(key->section, key->name, TextOf(*key, programDir));
    }
    DeriveSkinPaths();

    m_listRecent.Clear();
    const bool written = write.Ok();
    return WriteRecent() && written;
}

bool CWspSettings::ReadKey(const Key& key, const CString& programDir)
{
    switch (key.kind) {
    case Kind::Text:
        // Without quick start the own address is looked up at start instead.
        if (IsLocalAddress(key)) {
            if (m_nQuickStart)
                m_strLocalIP = ReadText(key.section, key.name, m_strLocalIP);
        } else {
            this->*key.text = ReadText(key.section, key.name, Expand(key.missing, programDir));
        }
        return true;
    case Kind::Path:
        this->*key.text = ReadPath(key.section, key.name, Expand(key.missing, programDir));
        return true;
    case Kind::Int:
        this->*key.number = ReadInt(key.section, key.name, key.missing.number);
        return true;
    case Kind::BoxCapacity:
        this->*key.number =
            CMessageBoxFiles::ValidCapacity(ReadInt(key.section, key.name, key.missing.number));
        return true;
    case Kind::Coordinate: {
        int& coordinate = (this->*key.rect).*key.coordinate;
        coordinate = ReadInt(key.section, key.name, -1);
        if (coordinate >= 1 && coordinate <= kMaxCoordinate)
            return true;
        // A missing or unusable coordinate takes its default, written back at once.
        coordinate = key.missing.number;
        return WritePrivateProfileString(key.section, key.name, StringFormat("%d", coordinate), kFile) !=
               FALSE;
    }
    }
    return true;
}

bool CWspSettings::ReadExisting()
{
    const CString programDir = GetProgramDirectory();
    bool ok = true;
    for (const Key* key : KeysInOrder(&Key::readOrder))
        ok = ReadKey(*key, programDir) && ok;
    DeriveSkinPaths();
    return ok;
}

void CWspSettings::ReadRecent()
{
    for (int n = 1; n <= kRecentCount; ++n)
        m_listRecent.SetAt(
            n - 1, GetPrivateProfileString("Address", StringFormat("%d", n), "", kFile, kRecentLength));
}

bool CWspSettings::WriteRecent() const
{
    CProfileWriter write;
    for (int n = 1; n <= kRecentCount; ++n)
        write.Text("Address", StringFormat("%d", n), m_listRecent.GetAt(n - 1));
    return write.Ok();
}

bool CWspSettings::SaveSettings() const
{
    return WriteKeys(&Key::saveOrder);
}

bool CWspSettings::SaveAddressSetting() const
{
    return WriteRecent();
}

bool CWspSettings::SetPersonalInfo(const CString& name, const CString& company, const CString& email,
                                   const CString& smtp)
{
    m_strFullName = name;
    m_strCompany = company;
    m_strEMail = email;
    m_strSmtpServer = smtp;
    return WriteKeys(&Key::saveOrder, "PersonalInfo");
}

bool CWspSettings::SaveWindowState(const WindowState& state)
{
    m_rcSend = state.send;
    m_rcBuddy = state.buddy;
    m_rcConfirm = state.confirm;
    m_nSendAlwaysOnTop = state.sendOnTop ? 1 : 0;
    m_nBuddyAlwaysOnTop = state.buddyOnTop ? 1 : 0;
    m_nConfirmAlwaysOnTop = state.confirmOnTop ? 1 : 0;
    m_nChatAlwaysOnTop = state.chatOnTop ? 1 : 0;
    m_nBuddyVisible = state.buddyVisible ? 1 : 0;
    m_nConfirmVisible = state.confirmVisible ? 1 : 0;

    CProfileWriter write;
    write.Rect("SendPos", m_rcSend);
    write.Rect("BuddyPos", m_rcBuddy);
    write.Rect("ConfirmDlgPos", m_rcConfirm);
    write.Int("AlwaysOnTop", "Send", m_nSendAlwaysOnTop);
    write.Int("AlwaysOnTop", "Buddy", m_nBuddyAlwaysOnTop);
    write.Int("AlwaysOnTop", "Confirm", m_nConfirmAlwaysOnTop);
    write.Int("AlwaysOnTop", "Chat", m_nChatAlwaysOnTop);
    // Whether the send window was visible is kept in the file only; every
    // start shows the send window.
    write.Int("Visible", "Send", state.sendVisible ? 1 : 0);
    write.Int("Visible", "Buddy", m_nBuddyVisible);
    write.Int("Visible", "Confirm", m_nConfirmVisible);
    return write.Ok();
}

bool CWspSettings::SaveAddressbookNotice(int notice)
{
    m_nAddressbookNotice = notice;
    return WritePrivateProfileString("Misc", "AddressbookNotice", StringFormat("%d", notice), kFile) != FALSE;
}

bool CWspSettings::SaveSkin() const
{
    return WriteKeys(&Key::saveOrder, "Skin");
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

bool CWspSettings::RewriteMovedProgramDirectory(const CString& currentDir, bool* writeFailed)
{
    if (writeFailed)
        *writeFailed = false;
    if (!SettingsFileExists())
        return false;
    // The last key moved is [Main] Directory itself.
    const std::vector<const Key*> moved = KeysInOrder(&Key::movedOrder);
    const Key& directory = *moved.back();
    if (ReadPath(directory.section, directory.name, Expand(directory.missing, currentDir)) == currentDir)
        return false;

    // Every moved key takes its first-run value under the new directory, so
    // the skin falls back to the default skin. They are saved together, so
    // a start that could not write them finds the old directory again next
    // time and repeats the rewrite.
    CProfileWriter write;
    for (const Key* key : moved)
        write.Text(key->section, key->name, Expand(key->firstRun, currentDir));
    const bool written = write.Ok();
    if (writeFailed)
        *writeFailed = !written;
    return true;
}
