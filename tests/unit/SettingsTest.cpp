/*
 * Unit tests for CWspSettings, which reads, writes and corrects an INI-style settings file. The
 * fixture gives each test a temporary folder named by TANDEMWISP_CONFIG and a temporary program
 * directory that path defaults are built under. Helpers read or replace the whole file, or look up
 * one key. The table-driven test checks that the key table (Keys, KeysInOrder) fixes the order in
 * which first run, loading, saving and the moved-directory rewrite touch the file, and it rebuilds
 * the expected file text with FileAfterWrites. The other tests pin down defaults, range
 * correction, truncation, kept line ends and byte-order mark, reported write failures and the
 * subnet comparison.
 */
#include "tests/support/TempDir.h"

#include "appcore/WspSettings.h"
#include "core/ProgramDirectory.h"
#include "platform/base/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Reads the whole file into a CString. A missing file gives an empty string, because the unopened
// stream's buffer yields no characters; the missing-file test relies on this.
CString ReadAll(const CString& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content of the file. The stream is flushed and closed when out leaves
// scope, so the file is complete once the call returns.
void WriteAll(const CString& path, const CString& text)
{
    std::ofstream out(path);
    out << text;
}

// A settings folder and a program directory of the test's own.
class SettingsTest : public ::testing::Test
{
protected:
    // m_config takes its path from m_configDir, which is declared before it. Members are
    // initialised in declaration order, so that folder already exists here.
    SettingsTest() : m_config("TANDEMWISP_CONFIG", m_configDir.Path().c_str())
    {
        // First-run defaults such as Send.wav are built under this directory, which is why P()
        // gives the expected prefix.
        SetProgramDirectory(m_programDir.Path());
    }
    // Clearing the program directory keeps one test's folder, deleted with its TempDir, from
    // reaching the next test.
    ~SettingsTest() override { SetProgramDirectory(""); }

    CString IniPath() const { return m_configDir / "Tandemwisp.ini"; }
    CString P() const { return m_programDir.Path(); }
    // An existing settings file holding just these lines.
    void GivenFile(const CString& text) { WriteAll(IniPath(), text); }
    // "<missing>" is the default so that an absent key can be told apart from an empty one. The
    // test relies on the bare file name resolving to the file in the config folder.
    CString Value(const char* section, const char* key) const
    {
        return GetPrivateProfileString(section, key, "<missing>", "Tandemwisp.ini");
    }

    // Must stay declared before m_config, whose initialiser reads this path.
    TempDir m_configDir;
    TempDir m_programDir;
    ScopedEnv m_config;
};

CWspSettings MakeSettings()
{
    return CWspSettings([] { return CString("10.1.2.3"); });
}

using Key = CWspSettings::Key;
using Kind = CWspSettings::Kind;

// The file that writing these keys in this order into an empty file gives:
// each section where its first key was written, its keys in the order written.
CString FileAfterWrites(const std::vector<std::pair<CString, CString>>& writes)
{
    // A vector rather than a map keeps sections in the order they first appear. Each entry pairs a
    // name with its header line and accumulated key lines.
    std::vector<std::pair<CString, CString>> sections; // name, lines
    for (const auto& [section, line] : writes) {
        auto it =
            std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.first == section; });
        // A section seen for the first time is appended at the end, starting with its [name]
        // header.
        if (it == sections.end())
            it = sections.insert(sections.end(), {section, "[" + section + "]\n"});
        it->second += line + "\n";
    }
    CString text;
    for (const auto& [name, lines] : sections)
        text += (text.IsEmpty() ? "" : "\n") + lines;
    return text;
}

// A distinct value for each key, as the file holds it.
CString DistinctValue(const Key& key, int i)
{
    // The index makes each value unique. Key 3 gives "t3" as text, "/p3/" as a path, "103" as a
    // number and "1003" as a coordinate. All the numbers are positive, and the test expects the
    // loader to keep them as read.
    switch (key.kind) {
    case Kind::Text:
        return StringFormat("t%d", i);
    case Kind::Path:
        return StringFormat("/p%d/", i);
    case Kind::Int:
    case Kind::BoxCapacity:
        return StringFormat("%d", 100 + i);
    case Kind::Coordinate:
        return StringFormat("%d", 1000 + i);
    }
    return {};
}

// The field a key fills, as the file would hold it.
CString FieldText(const CWspSettings& settings, const Key& key)
{
    // Reads the field through the key's member pointers. Text and path keys point at a CString
    // member and number keys at an int. Coordinate keys name a rectangle member and one coordinate
    // within it, which is read and formatted in decimal.
    switch (key.kind) {
    case Kind::Text:
    case Kind::Path:
        return settings.*key.text;
    case Kind::Int:
    case Kind::BoxCapacity:
        return StringFormat("%d", settings.*key.number);
    case Kind::Coordinate:
        return StringFormat("%d", (settings.*key.rect).*key.coordinate);
    }
    return {};
}

} // namespace

TEST_F(SettingsTest, KeyTableDrivesFirstRunReadingSavingAndTheMovedRewrite)
{
    const std::vector<Key>& keys = CWspSettings::Keys();
    // Each sequence numbers its keys 1, 2, 3, ... without gaps or repeats.
    for (const auto order : {&Key::firstRunOrder, &Key::saveOrder, &Key::readOrder, &Key::movedOrder}) {
        // The loop requires every listed key to equal its 1-based position. So KeysInOrder must
        // leave out keys whose order is 0, which marks a key that takes no part in that sequence.
        const std::vector<const Key*> inOrder = CWspSettings::KeysInOrder(order);
        for (std::size_t i = 0; i < inOrder.size(); ++i)
            EXPECT_EQ(inOrder[i]->*order, static_cast<int>(i + 1))
                << inOrder[i]->section << " " << inOrder[i]->name;
    }
    // A default flagged as under the program directory is prefixed with it. For example,
    // "/Send.wav" under "/opt/x" becomes "/opt/x/Send.wav". Other defaults are used as they stand.
    const auto expand = [](const CWspSettings::Value& value, const CString& dir) {
        return value.underProgramDir ? dir + value.text : CString(value.text);
    };
    // Text and path keys compare as strings, and every other kind is written as its decimal
    // number.
    const auto valueText = [&](const Key& key, const CWspSettings::Value& value, const CString& dir) {
        return key.kind == Kind::Text || key.kind == Kind::Path ? expand(value, dir)
                                                                : StringFormat("%d", value.number);
    };

    // A first run writes the first-run keys in their order, then ten empty recipients.
    {
        CWspSettings settings = MakeSettings();
        // The config folder starts empty, so this load is a first run that creates the file.
        ASSERT_TRUE(settings.LoadSettings());
        std::vector<std::pair<CString, CString>> writes;
        for (const Key* key : CWspSettings::KeysInOrder(&Key::firstRunOrder)) {
            // The local address comes from the lookup's answer, not from the table's first-run
            // value.
            const CString value = key->text == &CWspSettings::m_strLocalIP
                                      ? CString("10.1.2.3")
                                      : valueText(*key, key->firstRun, P());
            writes.emplace_back(key->section, CString(key->name) + "=" + value);
            // Some keys have no text, number or rectangle member, such as [Main] Directory, which
            // is written from the program directory. They leave nothing in memory to compare.
            if (key->text || key->number || key->rect) {
                EXPECT_EQ(FieldText(settings, *key), value) << key->section << " " << key->name;
            }
        }
        // After the table's keys come ten empty, numbered [Address] entries, one for each
        // recent-recipient slot.
        for (int n = 1; n <= 10; ++n)
            writes.emplace_back("Address", StringFormat("%d=", n));
        EXPECT_EQ(std::string(ReadAll(IniPath())), std::string(FileAfterWrites(writes)));
        // The keys the first run leaves out are their defaults in memory.
        for (const Key& key : keys)
            if (key.firstRunOrder == 0 && key.text) {
                EXPECT_EQ(settings.*key.text, expand(key.missing, P())) << key.section << " " << key.name;
            }
    }

    // An existing file gives every field that is read, and is left as it was.
    {
        CString file;
        // Each key gets its own one-line section, so section headers repeat. The test expects
        // every read key to be found regardless.
        for (std::size_t i = 0; i < keys.size(); ++i)
            file += CString("[") + keys[i].section + "]\n" + keys[i].name + "=" +
                    DistinctValue(keys[i], int(i)) + "\n";
        GivenFile(file);
        CWspSettings settings = MakeSettings();
        ASSERT_TRUE(settings.LoadSettings());
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].readOrder > 0) {
                EXPECT_EQ(FieldText(settings, keys[i]), DistinctValue(keys[i], int(i)))
                    << keys[i].section << " " << keys[i].name;
            }
        // The receive image path is not read from the file. It is built by appending Receive.bmp
        // to the skin directory that was just loaded.
        EXPECT_EQ(settings.m_strReceiveBmpPath, settings.m_strSkinDirectory + "Receive.bmp");
        // Values that need no correction leave the file exactly as it was.
        EXPECT_EQ(ReadAll(IniPath()), file);

        // SaveSettings writes its keys in their order; [Main] Directory is the
        // program directory.
        std::remove(IniPath().c_str());
        // The file was removed first, so the saved output can be compared against text built from
        // nothing.
        ASSERT_TRUE(settings.SaveSettings());
        std::vector<std::pair<CString, CString>> writes;
        for (const Key* key : CWspSettings::KeysInOrder(&Key::saveOrder))
            writes.emplace_back(key->section,
                                CString(key->name) + "=" +
                                    (key->text || key->number ? FieldText(settings, *key) : P()));
        EXPECT_EQ(std::string(ReadAll(IniPath())), std::string(FileAfterWrites(writes)));
    }

    // A moved program directory rewrites its keys in their order, under the new one.
    {
        // An existing file is needed, because the rewrite creates nothing when there is no file.
        GivenFile("");
        // The rewrite is called without an instance and works from the file alone. Each moved key
        // gets its first-run value, expanded under the new directory.
        ASSERT_TRUE(CWspSettings::RewriteMovedProgramDirectory("/new"));
        std::vector<std::pair<CString, CString>> writes;
        for (const Key* key : CWspSettings::KeysInOrder(&Key::movedOrder))
            writes.emplace_back(key->section, CString(key->name) + "=" + expand(key->firstRun, "/new"));
        EXPECT_EQ(std::string(ReadAll(IniPath())), std::string(FileAfterWrites(writes)));
    }
}

TEST_F(SettingsTest, WindowStateNoticeAndSkinAreWrittenKeyByKey)
{
    CWspSettings settings = MakeSettings();
    CWspSettings::WindowState state;
    state.send = {10, 20, 420, 220};
    state.buddy = {1, 2, 3, 4};
    state.confirm = {5, 6, 7, 8};
    state.sendOnTop = true;
    state.buddyOnTop = false;
    state.chatOnTop = true;
    state.sendVisible = false;
    state.confirmVisible = false;
    // Each Save call writes only its own keys. Sections appear in the order they were first
    // written, so the window positions come before the notice and the skin.
    ASSERT_TRUE(settings.SaveWindowState(state));
    ASSERT_TRUE(settings.SaveAddressbookNotice(0));
    settings.m_strSkinVersion = "3.0";
    settings.m_strSkinDirectory = "/skins/Blue/";
    settings.m_strSkinFileName = "/skins/Blue.skn";
    ASSERT_TRUE(settings.SaveSkin());

    // The braces list left, top, right, bottom, while the file holds Left, Right, Top, Bottom. So
    // {10, 20, 420, 220} gives Left=10, Right=420, Top=20, Bottom=220. Buddy under [Visible] is 1
    // although the test never sets that flag.
    EXPECT_EQ(std::string(ReadAll(IniPath())),
              "[SendPos]\nLeft=10\nRight=420\nTop=20\nBottom=220\n\n"
              "[BuddyPos]\nLeft=1\nRight=3\nTop=2\nBottom=4\n\n"
              "[ConfirmDlgPos]\nLeft=5\nRight=7\nTop=6\nBottom=8\n\n"
              "[AlwaysOnTop]\nSend=1\nBuddy=0\nConfirm=0\nChat=1\n\n"
              "[Visible]\nSend=0\nBuddy=1\nConfirm=0\n\n"
              "[Misc]\nAddressbookNotice=0\n\n"
              "[Skin]\nVersion=3.0\nDirectory=/skins/Blue/\nFileName=/skins/Blue.skn\n");
    // Saving also updates the fields in memory, not only the file.
    EXPECT_EQ(settings.m_nAddressbookNotice, 0);
    EXPECT_EQ(settings.m_rcBuddy, (CWspSettings::WindowRect{1, 2, 3, 4}));
    EXPECT_EQ(settings.m_nChatAlwaysOnTop, 1);

    // Read back, the flags and rectangles are the ones stored.
    CWspSettings second = MakeSettings();
    // The load's result is not checked here; only the fields read back are compared.
    second.LoadSettings();
    EXPECT_EQ(second.m_rcSend, state.send);
    EXPECT_EQ(second.m_nSendAlwaysOnTop, 1);
    EXPECT_EQ(second.m_nConfirmVisible, 0);
    EXPECT_EQ(second.m_nAddressbookNotice, 0);
    EXPECT_EQ(second.m_strSkinFileName, "/skins/Blue.skn");
}

TEST_F(SettingsTest, FirstRunWritesEveryFirstRunKeyAndTenEmptyRecipients)
{
    CWspSettings settings = MakeSettings();
    ASSERT_TRUE(settings.LoadSettings());

    // {P} stands for the program directory.
    CString expected = R"([Main]
Directory={P}

[PersonalInfo]
FullName=Noname
Company=None
EMail=None
SMTP=None

[Sound]
SendPath={P}/Send.wav
ReceivePath={P}/Receive.wav
BellPath={P}/Bell.wav
StampPath={P}/Stamp.wav
SendCheck=1
ReceiveCheck=1
BellCheck=1
StampCheck=1

[Misc]
ConfirmCheck=1
ClearCheck=1
MinimizeCheck=0
AutoAddressStore=1
QuickStart=1
3DBorderCheck=1
LocalIP=10.1.2.3
DownFolder={P}/Down
EmailNotice=1
AddressbookNotice=1

[AlwaysOnTop]
Send=0
Buddy=1
Confirm=0
Chat=0

[Visible]
Buddy=1
Confirm=1

[Open]
Type=3
Speed=10

[MailBox]
Sent message number=50
Received message number=50

[Color]
SendTitleBkg=217 229 252
SendTextBkg=255 255 255
ChatFont=255 255 255
ChatBackground=0 0 0

[Skin]
Version=3.0
Directory={P}/Skin/Default/
FileName={P}/Skin/Default.skn

[SendPos]
Left=240
Right=650
Top=100
Bottom=300

[BuddyPos]
Left=100
Right=240
Top=100
Bottom=300

[ConfirmDlgPos]
Left=240
Right=650
Top=50
Bottom=100

[Address]
1=
2=
3=
4=
5=
6=
7=
8=
9=
10=
)";
    expected.Replace("{P}", P());
    // As std::string, so that a difference is shown as text.
    EXPECT_EQ(std::string(ReadAll(IniPath())), std::string(expected));

    // The font colours are not in the first-run file, yet they are set to "0 0 0" in memory.
    EXPECT_EQ(settings.m_strSendTitleFont, "0 0 0");
    EXPECT_EQ(settings.m_strSendTextFont, "0 0 0");
    EXPECT_EQ(settings.m_strLocalIP, "10.1.2.3");
    // Skin file paths are derived from the skin directory default, expanded under the program
    // directory.
    EXPECT_EQ(settings.m_strSendBmpPath, P() + "/Skin/Default/Send.bmp");
    EXPECT_EQ(settings.m_strBellMmcPath, P() + "/Skin/Default/Bell.mmc");
    // There are ten recent-recipient slots, all empty, to match the ten empty Address keys.
    EXPECT_EQ(settings.m_listRecent.GetCount(), 10);
    EXPECT_EQ(settings.m_listRecent.GetHead(), "");
}

TEST_F(SettingsTest, FailedAddressLookupOnFirstRunKeepsTheAddressInMemory)
{
    // An empty answer counts as a failed lookup. The address already in memory is then kept and
    // written to the file.
    CWspSettings settings([] { return CString(); });
    settings.m_strLocalIP = "192.168.0.9";
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ(settings.m_strLocalIP, "192.168.0.9");
    EXPECT_EQ(Value("Misc", "LocalIP"), "192.168.0.9");
}

TEST_F(SettingsTest, MissingKeysTakeTheirDefaultsAndTheFileIsNotRewritten)
{
    // QuickStart is set and all three rectangles are in range, so nothing needs correcting. The
    // keys that are missing take their defaults in memory only.
    GivenFile("[Misc]\nQuickStart=1\n[SendPos]\nLeft=1\nRight=2\nTop=3\nBottom=4\n"
              "[BuddyPos]\nLeft=1\nRight=2\nTop=3\nBottom=4\n"
              "[ConfirmDlgPos]\nLeft=1\nRight=2\nTop=3\nBottom=4\n");
    const CString before = ReadAll(IniPath());
    CWspSettings settings = MakeSettings();
    ASSERT_TRUE(settings.LoadSettings());

    EXPECT_EQ(ReadAll(IniPath()), before);
    EXPECT_EQ(settings.m_strFullName, "Noname");
    EXPECT_EQ(settings.m_strSendPath, P() + "/Send.wav");
    EXPECT_EQ(settings.m_strDownFolder, P() + "/Down");
    EXPECT_EQ(settings.m_nMinimizeCheck, 0);
    EXPECT_EQ(settings.m_nBuddyAlwaysOnTop, 1);
    EXPECT_EQ(settings.m_nOpenType, 3);
    EXPECT_EQ(settings.m_nOpenSpeed, 10);
    // Here the skin directory default stays relative. At first run the same default is expanded
    // under the program directory.
    EXPECT_EQ(settings.m_strSkinDirectory, "Skin/Default/");
    EXPECT_EQ(settings.m_strSkinFileName, "Skin/Default.skn");
    EXPECT_EQ(settings.m_strReceiveBmpPath, "Skin/Default/Receive.bmp");
    EXPECT_EQ(settings.m_strSendTitleBkg, "217 229 252");
    EXPECT_EQ(settings.m_strChatBackground, "0 0 0");
    // Left=1, Right=2, Top=3, Bottom=4 become {1, 3, 2, 4} in left, top, right, bottom order.
    EXPECT_EQ((CWspSettings::WindowRect{1, 3, 2, 4}), settings.m_rcConfirm);
    EXPECT_EQ(settings.m_listRecent.GetCount(), 10);
}

TEST_F(SettingsTest, RectangleCoordinatesOutOfRangeAreCorrectedAndWrittenBack)
{
    struct Case
    {
        const char* line; // the [SendPos] Left line of the file, or nothing
    };
    // Left is zero, negative, missing, not a number, above 32767, far beyond int range, or empty.
    // Each is replaced by the default 240 and written back, while the valid Right, Top and Bottom
    // are kept.
    for (const Case& c :
         {Case{"Left=0\n"}, Case{"Left=-5\n"}, Case{""}, Case{"Left=abc\n"}, Case{"Left=32768\n"},
          Case{"Left=2147483647\n"}, Case{"Left=99999999999\n"}, Case{"Left=\n"}}) {
        SCOPED_TRACE(c.line);
        GivenFile(CString("[SendPos]\n") + c.line + "Right=700\nTop=120\nBottom=330\n");
        CWspSettings settings = MakeSettings();
        ASSERT_TRUE(settings.LoadSettings());
        EXPECT_EQ((CWspSettings::WindowRect{240, 120, 700, 330}), settings.m_rcSend);
        EXPECT_EQ(Value("SendPos", "Left"), "240");
        EXPECT_EQ(Value("SendPos", "Right"), "700");
        // The other rectangles were missing altogether: all their defaults are written.
        EXPECT_EQ((CWspSettings::WindowRect{100, 100, 240, 300}), settings.m_rcBuddy);
        EXPECT_EQ(Value("ConfirmDlgPos", "Top"), "50");
    }
    // The largest coordinate taken; right need not exceed left.
    GivenFile("[SendPos]\nLeft=32767\nRight=700\nTop=120\nBottom=1\n");
    CWspSettings settings = MakeSettings();
    ASSERT_TRUE(settings.LoadSettings());
    // 32767 is accepted, and a Bottom above Top is kept as read. Each coordinate is checked on its
    // own, not against the others.
    EXPECT_EQ((CWspSettings::WindowRect{32767, 120, 700, 1}), settings.m_rcSend);
}

TEST_F(SettingsTest, ConfirmWindowSectionIsOneWhateverItsSpelling)
{
    // The section is found whatever its case. Its out-of-range Top=0 is corrected to the default
    // 50 under the file's own spelling, and no second section is added.
    GivenFile("[ConFirmDlgPos]\nLeft=300\nRight=700\nTop=0\nBottom=200\n");
    CWspSettings settings = MakeSettings();
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ((CWspSettings::WindowRect{300, 50, 700, 200}), settings.m_rcConfirm);
    const CString text = ReadAll(IniPath());
    EXPECT_NE(text.Find("[ConFirmDlgPos]\nLeft=300\nRight=700\nTop=50\nBottom=200\n"), -1) << text;
    EXPECT_EQ(text.Find("[ConfirmDlgPos]"), -1) << text;
}

TEST_F(SettingsTest, LocalAddressIsReadOnlyWithQuickStart)
{
    // With QuickStart 0 the file's LocalIP is ignored and the address in memory is kept. With 1
    // the file's value is read.
    for (const int quickStart : {0, 1}) {
        SCOPED_TRACE(quickStart);
        GivenFile(StringFormat("[Misc]\nQuickStart=%d\nLocalIP=10.9.9.9\n", quickStart));
        CWspSettings settings = MakeSettings();
        settings.m_strLocalIP = "172.16.0.1";
        ASSERT_TRUE(settings.LoadSettings());
        EXPECT_EQ(settings.m_strLocalIP, quickStart ? "10.9.9.9" : "172.16.0.1");
    }
}

TEST_F(SettingsTest, ShortTextsAreCutOnCharacterBoundariesAndPathsKeptWhole)
{
    // This path is over 300 bytes, longer than any of the text limits below.
    const CString longPath = "/" + CString(300, 'd') + "/x";
    const auto korean = [](int characters) {
        CString text;
        for (int i = 0; i < characters; ++i)
            text += "한"; // three bytes each
        return text;
    };
    // Recent addresses are cut to 49 characters and personal info to 99. The cut counts
    // characters, so no three-byte character is split. Path keys keep their full length.
    GivenFile("[Address]\n1=" + CString(60, 'a') + "\n2=" + korean(60) + "\n" +
              "[PersonalInfo]\nFullName=" + CString(150, 'n') + "\nCompany=" + korean(120) + "\n" +
              "[Sound]\nSendPath=" + longPath + "\n[Misc]\nDownFolder=" + longPath +
              "\n[Skin]\nDirectory=" + longPath + "/\nFileName=" + longPath + ".skn\n");
    CWspSettings settings = MakeSettings();
    settings.LoadSettings();

    EXPECT_EQ(settings.m_listRecent.GetAt(0), CString(49, 'a'));
    EXPECT_EQ(settings.m_listRecent.GetAt(1), korean(49)); // characters, not bytes
    EXPECT_EQ(settings.m_strFullName, CString(99, 'n'));
    EXPECT_EQ(settings.m_strCompany, korean(99));
    EXPECT_EQ(settings.m_strSendPath, longPath);
    EXPECT_EQ(settings.m_strDownFolder, longPath);
    EXPECT_EQ(settings.m_strSkinDirectory, longPath + "/");
    EXPECT_EQ(settings.m_strSkinFileName, longPath + ".skn");
    // The stamp path is derived from the long skin directory, so derived paths are not cut either.
    EXPECT_EQ(settings.m_strSendStampPath, longPath + "/SendStamp.mmc");
}

TEST_F(SettingsTest, FullNameOfFiftyKoreanCharactersComesBackWhole)
{
    CString name;
    for (int i = 0; i < 50; ++i)
        name += "홍";
    CWspSettings first = MakeSettings();
    ASSERT_TRUE(first.LoadSettings());
    // SetPersonalInfo writes at once. Fifty three-byte characters make 150 bytes but stay within
    // the 99-character limit, so the name comes back whole.
    ASSERT_TRUE(first.SetPersonalInfo(name, "Q7", "", ""));
    first.m_listRecent.Clear();
    // Clearing the list and filling slot 0 makes the save write the name as Address 1.
    first.m_listRecent.SetAt(0, name);
    ASSERT_TRUE(first.SaveAddressSetting());

    CWspSettings second = MakeSettings();
    ASSERT_TRUE(second.LoadSettings());
    EXPECT_EQ(second.m_strFullName, name);
    // Forty-nine whole characters are 147 bytes of the name.
    EXPECT_EQ(second.m_listRecent.GetHead(), name.Left(49 * 3)); // 49 characters
}

TEST_F(SettingsTest, LongProgramDirectoryIsWrittenWholeOnFirstRun)
{
    TempDir base;
    // Two 120-character components make the directory well over 240 characters. Every value built
    // from it must still be written whole.
    const CString deep = base.Path() + "/" + CString(120, 'p') + "/" + CString(120, 'q');
    // This replaces the fixture's program directory; the fixture's destructor still clears it
    // afterwards.
    SetProgramDirectory(deep);
    CWspSettings settings = MakeSettings();
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ(Value("Main", "Directory"), deep);
    EXPECT_EQ(Value("Sound", "StampPath"), deep + "/Stamp.wav");
    EXPECT_EQ(Value("Skin", "FileName"), deep + "/Skin/Default.skn");
}

TEST_F(SettingsTest, BoxCapacityBelowOneIsTakenAsTheDefault)
{
    // Zero, negative and non-numeric capacities are each replaced by the default 50. Positive
    // values, even 120, are kept.
    for (const char* value : {"0", "-3", "abc"}) {
        SCOPED_TRACE(value);
        GivenFile(CString("[MailBox]\nSent message number=") + value + "\nReceived message number=" + value +
                  "\n");
        CWspSettings settings = MakeSettings();
        settings.LoadSettings();
        EXPECT_EQ(settings.m_nSentMessageNumber, 50);
        EXPECT_EQ(settings.m_nReceivedMessageNumber, 50);
    }
    GivenFile("[MailBox]\nSent message number=7\nReceived message number=120\n");
    CWspSettings settings = MakeSettings();
    settings.LoadSettings();
    EXPECT_EQ(settings.m_nSentMessageNumber, 7);
    EXPECT_EQ(settings.m_nReceivedMessageNumber, 120);
}

TEST_F(SettingsTest, SavedSettingsLoadBackAndLeaveWindowKeysAlone)
{
    CWspSettings first = MakeSettings();
    ASSERT_TRUE(first.LoadSettings());
    first.m_strFullName = "홍길동";
    first.m_strSendPath = "/sounds/a.wav";
    first.m_nBellCheck = 0;
    first.m_nQuickStart = 1;
    first.m_strLocalIP = "10.0.0.7";
    first.m_strDownFolder = "/downloads";
    first.m_nOpenType = 4;
    first.m_nReceivedMessageNumber = 30;
    first.m_strSendTitleFont = "1 2 3";
    first.m_strSkinDirectory = "/skins/Blue/";
    first.m_rcSend = {1, 2, 3, 4};     // the rectangles are written at exit, not here
    first.m_nSendAlwaysOnTop = 1;      // nor are the window flags
    first.m_listRecent.MoveToTop("x"); // nor the recent recipients
    // SaveSettings writes only its own keys. The file's rectangles, window flags and recipients
    // stay at their first-run values, and those are what the second load reads.
    ASSERT_TRUE(first.SaveSettings());

    CWspSettings second = MakeSettings();
    ASSERT_TRUE(second.LoadSettings());
    EXPECT_EQ(second.m_strFullName, "홍길동");
    EXPECT_EQ(second.m_strSendPath, "/sounds/a.wav");
    EXPECT_EQ(second.m_nBellCheck, 0);
    EXPECT_EQ(second.m_strLocalIP, "10.0.0.7");
    EXPECT_EQ(second.m_strDownFolder, "/downloads");
    EXPECT_EQ(second.m_nOpenType, 4);
    EXPECT_EQ(second.m_nReceivedMessageNumber, 30);
    EXPECT_EQ(second.m_strSendTitleFont, "1 2 3");
    EXPECT_EQ(second.m_strSkinDirectory, "/skins/Blue/");
    // On load, the network image path is derived from the saved skin directory.
    EXPECT_EQ(second.m_strNetworkBmpPath, "/skins/Blue/Network.bmp");
    EXPECT_EQ((CWspSettings::WindowRect{240, 100, 650, 300}), second.m_rcSend);
    EXPECT_EQ(second.m_nSendAlwaysOnTop, 0);
    // The MoveToTop call was never saved, so the head is still the empty first-run entry.
    EXPECT_EQ(second.m_listRecent.GetHead(), "");
}

TEST_F(SettingsTest, RecentRecipientsAndPersonalInfoAreWrittenKeyByKey)
{
    CWspSettings settings = MakeSettings();
    settings.LoadSettings();
    for (int n = 1; n <= 10; ++n)
        settings.m_listRecent.SetAt(n - 1, StringFormat("host%d", n));
    ASSERT_TRUE(settings.SaveAddressSetting());
    // SetPersonalInfo both writes the four keys and stores them in memory, as the e-mail check
    // shows.
    ASSERT_TRUE(settings.SetPersonalInfo("Kim", "Q7", "kim@example.org", "mail.example.org"));

    EXPECT_EQ(Value("Address", "1"), "host1");
    EXPECT_EQ(Value("Address", "10"), "host10");
    EXPECT_EQ(Value("PersonalInfo", "FullName"), "Kim");
    EXPECT_EQ(Value("PersonalInfo", "SMTP"), "mail.example.org");
    EXPECT_EQ(settings.m_strEMail, "kim@example.org");
}

TEST_F(SettingsTest, PersonalInfoLeftEmptyOnTheFirstRunStaysEmpty)
{
    CWspSettings first = MakeSettings();
    ASSERT_TRUE(first.LoadSettings());
    // Empty values are written as empty. On the next load they are not replaced by the None
    // defaults.
    ASSERT_TRUE(first.SetPersonalInfo("Kim", "", "", ""));

    CWspSettings second = MakeSettings();
    ASSERT_TRUE(second.LoadSettings());
    EXPECT_EQ(second.m_strFullName, "Kim");
    EXPECT_EQ(second.m_strCompany, "");
    EXPECT_EQ(second.m_strEMail, "");
    EXPECT_EQ(second.m_strSmtpServer, "");
}

TEST_F(SettingsTest, WindowsLineEndsAndAByteOrderMarkAreReadAndKept)
{
    // Written by another editor: a byte-order mark, CR LF line ends, a comment
    // and keys the program does not know.
    const CString lines[] = {
        "[PersonalInfo]",
        "FullName=Kim",
        "; kept comment",
        "Company=Q7",
        "",
        "[Sound]",
        "SendPath=/s/a.wav",
        "Volume=7",
        "",
        "[Misc]",
        "QuickStart=1",
        "LocalIP=10.4.4.4",
        "DownFolder=/d",
        "[SendPos]",
        "Left=300",
        "Right=700",
        "Top=120",
        "Bottom=320",
        "[BuddyPos]",
        "Left=1",
        "Right=2",
        "Top=3",
        "Bottom=4",
        "[ConfirmDlgPos]",
        "Left=5",
        "Right=6",
        "Top=7",
        "Bottom=8",
        "[Extra]",
        "Key=value",
    };
    // The file starts with the byte-order mark, and each line ends in CR LF.
    CString text = "\xEF\xBB\xBF";
    for (const CString& line : lines)
        text += line + "\r\n";
    GivenFile(text);

    CWspSettings settings = MakeSettings();
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ(settings.m_strFullName, "Kim");
    EXPECT_EQ(settings.m_strCompany, "Q7");
    EXPECT_EQ(settings.m_strSendPath, "/s/a.wav");
    EXPECT_EQ(settings.m_strLocalIP, "10.4.4.4");
    EXPECT_EQ(settings.m_strDownFolder, "/d");
    EXPECT_EQ((CWspSettings::WindowRect{300, 120, 700, 320}), settings.m_rcSend);
    EXPECT_EQ((CWspSettings::WindowRect{5, 7, 6, 8}), settings.m_rcConfirm);
    EXPECT_EQ(ReadAll(IniPath()), text); // nothing needed correcting

    settings.m_strFullName = "Lee";
    // Saving keeps the mark, the CR LF endings, the comment, and the unknown keys and sections.
    // Only the changed value is replaced, in its place.
    ASSERT_TRUE(settings.SaveSettings());
    const CString saved = ReadAll(IniPath());
    EXPECT_EQ(saved.Left(3), "\xEF\xBB\xBF");
    // Equal counts of CR and LF mean that no line was written with a bare LF.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\r'), std::count(saved.begin(), saved.end(), '\n'))
        << "every line ends in CR LF";
    for (const CString& line : lines) {
        if (line != "FullName=Kim") {
            EXPECT_NE(saved.Find(line + "\r\n"), -1) << line;
        }
    }
    EXPECT_NE(saved.Find("[PersonalInfo]\r\nFullName=Lee\r\n"), -1) << saved;
}

TEST_F(SettingsTest, UnwritableSettingsFileIsReportedNotFatal)
{
    TempDir base;
    // A plain file stands where the settings folder should be, so the settings file can be neither
    // created nor written.
    WriteAll(base / "file", "not a folder");
    ScopedEnv config("TANDEMWISP_CONFIG", (base / "file").c_str());
    CWspSettings settings = MakeSettings();
    // Loading reports false but still fills memory, including the looked-up address and the ten
    // recipient slots.
    EXPECT_FALSE(settings.LoadSettings());
    EXPECT_EQ(settings.m_strLocalIP, "10.1.2.3"); // the values stay in memory
    EXPECT_EQ(settings.m_listRecent.GetCount(), 10);
    // Every save method reports the failure by returning false, not by stopping the program.
    EXPECT_FALSE(settings.SaveSettings());
    EXPECT_FALSE(settings.SaveAddressSetting());
    EXPECT_FALSE(settings.SetPersonalInfo("a", "b", "c", "d"));
    EXPECT_FALSE(settings.SaveWindowState({}));
    EXPECT_FALSE(settings.SaveAddressbookNotice(0));
    EXPECT_FALSE(settings.SaveSkin());
}

TEST_F(SettingsTest, MovedProgramDirectoryRewritesEveryPathKey)
{
    const CString moved = "/srv/" + CString(150, 'm');
    // The old file names /opt/old as its directory. Every path key is reset to its first-run value
    // under the new directory, the skin version becomes 3.0, and keys that are not paths, such as
    // FullName, are kept.
    GivenFile("[Main]\nDirectory=/opt/old\n[Skin]\nVersion=2.0\nFileName=/opt/old/Skin/Blue.skn\n"
              "[PersonalInfo]\nFullName=Kim\n");
    EXPECT_TRUE(CWspSettings::RewriteMovedProgramDirectory(moved));

    EXPECT_EQ(Value("Main", "Directory"), moved);
    EXPECT_EQ(Value("Skin", "Version"), "3.0");
    EXPECT_EQ(Value("Skin", "Directory"), moved + "/Skin/Default/");
    EXPECT_EQ(Value("Skin", "FileName"), moved + "/Skin/Default.skn");
    EXPECT_EQ(Value("Sound", "SendPath"), moved + "/Send.wav");
    EXPECT_EQ(Value("Sound", "ReceivePath"), moved + "/Receive.wav");
    EXPECT_EQ(Value("Sound", "BellPath"), moved + "/Bell.wav");
    EXPECT_EQ(Value("Sound", "StampPath"), moved + "/Stamp.wav");
    EXPECT_EQ(Value("Misc", "DownFolder"), moved + "/Down");
    EXPECT_EQ(Value("PersonalInfo", "FullName"), "Kim");
    // The key keeps the spelling it had: one key, not two.
    EXPECT_NE(ReadAll(IniPath()).Find("FileName=" + moved), -1);

    const CString after = ReadAll(IniPath());
    // A second call with the same directory finds nothing moved. It returns false and leaves the
    // file unchanged.
    EXPECT_FALSE(CWspSettings::RewriteMovedProgramDirectory(moved));
    EXPECT_EQ(ReadAll(IniPath()), after);
}

TEST_F(SettingsTest, MovedDirectoryCheckNeedsAFileAndTreatsAMissingDirectoryAsMoved)
{
    // With no settings file there is nothing to rewrite: the call returns false and no file is
    // created.
    EXPECT_FALSE(CWspSettings::RewriteMovedProgramDirectory("/here"));
    EXPECT_EQ(ReadAll(IniPath()), ""); // no file was created

    GivenFile("[PersonalInfo]\nFullName=Kim\n");
    // It starts as true, so the check below shows that the call set it.
    bool writeFailed = true;
    // A file without [Main] Directory counts as moved, and writeFailed tells whether the rewrite's
    // write failed.
    EXPECT_TRUE(CWspSettings::RewriteMovedProgramDirectory("/here", &writeFailed));
    EXPECT_FALSE(writeFailed);
    EXPECT_EQ(Value("Main", "Directory"), "/here");
}

TEST(SettingsSubnetTest, AddressesCompareUpToTheirLastDot)
{
    struct Case
    {
        const char* own;
        const char* other;
        BOOL same;
    };
    const Case cases[] = {
        {"192.168.1.10", "192.168.1.200", TRUE}, {"192.168.1.10", "192.168.2.10", FALSE},
        {"10.0.0.1", "10.0.0.1", TRUE},          {"", "localhost", TRUE},
        {"10.0.0.1", "localhost", FALSE},        {"192.168.1.10", "192.168.1.", TRUE},
    };
    for (const Case& c : cases) {
        // These settings have no lookup given; only m_strLocalIP matters to the comparison.
        CWspSettings settings;
        settings.m_strLocalIP = c.own;
        EXPECT_EQ(settings.IsSameSubnet(c.other), c.same) << c.own << " / " << c.other;
    }
}
