#include "TempDir.h"

#include "app/WspSettings.h"
#include "core/ProgramDirectory.h"
#include "platform/base/Profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

CString ReadAll(const CString& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const CString& path, const CString& text)
{
    std::ofstream out(path);
    out << text;
}

// A settings folder and a program directory of the test's own.
class SettingsTest : public ::testing::Test
{
protected:
    SettingsTest() : m_config("TANDEMWISP_CONFIG", m_configDir.Path().c_str())
    {
        SetProgramDirectory(m_programDir.Path());
    }
    ~SettingsTest() override { SetProgramDirectory(""); }

    CString IniPath() const { return m_configDir / "Tandemwisp.ini"; }
    CString P() const { return m_programDir.Path(); }
    // An existing settings file holding just these lines.
    void GivenFile(const CString& text) { WriteAll(IniPath(), text); }
    CString Value(const char* section, const char* key) const
    {
        return GetPrivateProfileString(section, key, "<missing>", "Tandemwisp.ini");
    }

    TempDir m_configDir;
    TempDir m_programDir;
    ScopedEnv m_config;
};

CWspSettings MakeSettings()
{
    return CWspSettings([] { return CString("10.1.2.3"); });
}

} // namespace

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

    EXPECT_EQ(settings.m_strSendTitleFont, "0 0 0");
    EXPECT_EQ(settings.m_strSendTextFont, "0 0 0");
    EXPECT_EQ(settings.m_strLocalIP, "10.1.2.3");
    EXPECT_EQ(settings.m_strSendBmpPath, P() + "/Skin/Default/Send.bmp");
    EXPECT_EQ(settings.m_strBellMmcPath, P() + "/Skin/Default/Bell.mmc");
    EXPECT_EQ(settings.m_listRecent.GetCount(), 10);
    EXPECT_EQ(settings.m_listRecent.GetHead(), "");
}

TEST_F(SettingsTest, FailedAddressLookupOnFirstRunKeepsTheAddressInMemory)
{
    CWspSettings settings([] { return CString(); });
    settings.m_strLocalIP = "192.168.0.9";
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ(settings.m_strLocalIP, "192.168.0.9");
    EXPECT_EQ(Value("Misc", "LocalIP"), "192.168.0.9");
}

TEST_F(SettingsTest, MissingKeysTakeTheirDefaultsAndTheFileIsNotRewritten)
{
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
    EXPECT_EQ(settings.m_strSkinDirectory, "Skin/Default/");
    EXPECT_EQ(settings.m_strSkinFileName, "Skin/Default.skn");
    EXPECT_EQ(settings.m_strReceiveBmpPath, "Skin/Default/Receive.bmp");
    EXPECT_EQ(settings.m_strSendTitleBkg, "217 229 252");
    EXPECT_EQ(settings.m_strChatBackground, "0 0 0");
    EXPECT_EQ((CWspSettings::WindowRect{1, 3, 2, 4}), settings.m_rcConfirm);
    EXPECT_EQ(settings.m_listRecent.GetCount(), 10);
}

TEST_F(SettingsTest, RectangleCoordinatesBelowOneAreCorrectedAndWrittenBack)
{
    struct Case
    {
        const char* line; // the [SendPos] Left line of the file, or nothing
    };
    for (const Case& c : {Case{"Left=0\n"}, Case{"Left=-5\n"}, Case{""}, Case{"Left=abc\n"}}) {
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
}

TEST_F(SettingsTest, ConfirmWindowSectionIsOneWhateverItsSpelling)
{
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
    const CString longPath = "/" + CString(300, 'd') + "/x";
    const CString korean = [] {
        CString text;
        for (int i = 0; i < 40; ++i)
            text += "한"; // three bytes each
        return text;
    }();
    GivenFile("[Address]\n1=" + CString(60, 'a') + "\n2=" + korean + "\n" +
              "[PersonalInfo]\nFullName=" + CString(150, 'n') + "\nCompany=" + korean + "\n" +
              "[Sound]\nSendPath=" + longPath + "\n[Misc]\nDownFolder=" + longPath +
              "\n[Skin]\nDirectory=" + longPath + "/\nFileName=" + longPath + ".skn\n");
    CWspSettings settings = MakeSettings();
    settings.LoadSettings();

    EXPECT_EQ(settings.m_listRecent.GetAt(0), CString(49, 'a'));
    EXPECT_EQ(settings.m_listRecent.GetAt(1), korean.Left(48)); // 16 characters
    EXPECT_EQ(settings.m_strFullName, CString(99, 'n'));
    EXPECT_EQ(settings.m_strCompany, korean.Left(99)); // 33 characters
    EXPECT_EQ(settings.m_strSendPath, longPath);
    EXPECT_EQ(settings.m_strDownFolder, longPath);
    EXPECT_EQ(settings.m_strSkinDirectory, longPath + "/");
    EXPECT_EQ(settings.m_strSkinFileName, longPath + ".skn");
    EXPECT_EQ(settings.m_strSendStampPath, longPath + "/SendStamp.mmc");
}

TEST_F(SettingsTest, LongProgramDirectoryIsWrittenWholeOnFirstRun)
{
    TempDir base;
    const CString deep = base.Path() + "/" + CString(120, 'p') + "/" + CString(120, 'q');
    SetProgramDirectory(deep);
    CWspSettings settings = MakeSettings();
    ASSERT_TRUE(settings.LoadSettings());
    EXPECT_EQ(Value("Main", "Directory"), deep);
    EXPECT_EQ(Value("Sound", "StampPath"), deep + "/Stamp.wav");
    EXPECT_EQ(Value("Skin", "FileName"), deep + "/Skin/Default.skn");
}

TEST_F(SettingsTest, BoxCapacityBelowOneIsTakenAsTheDefault)
{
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
    EXPECT_EQ(second.m_strNetworkBmpPath, "/skins/Blue/Network.bmp");
    EXPECT_EQ((CWspSettings::WindowRect{240, 100, 650, 300}), second.m_rcSend);
    EXPECT_EQ(second.m_nSendAlwaysOnTop, 0);
    EXPECT_EQ(second.m_listRecent.GetHead(), "");
}

TEST_F(SettingsTest, RecentRecipientsAndPersonalInfoAreWrittenKeyByKey)
{
    CWspSettings settings = MakeSettings();
    settings.LoadSettings();
    for (int n = 1; n <= 10; ++n)
        settings.m_listRecent.SetAt(n - 1, StringFormat("host%d", n));
    ASSERT_TRUE(settings.SaveAddressSetting());
    ASSERT_TRUE(settings.SetPersonalInfo("Kim", "Q7", "kim@example.org", "mail.example.org"));

    EXPECT_EQ(Value("Address", "1"), "host1");
    EXPECT_EQ(Value("Address", "10"), "host10");
    EXPECT_EQ(Value("PersonalInfo", "FullName"), "Kim");
    EXPECT_EQ(Value("PersonalInfo", "SMTP"), "mail.example.org");
    EXPECT_EQ(settings.m_strEMail, "kim@example.org");
}

TEST_F(SettingsTest, UnwritableSettingsFileIsReportedNotFatal)
{
    TempDir base;
    WriteAll(base / "file", "not a folder");
    ScopedEnv config("TANDEMWISP_CONFIG", (base / "file").c_str());
    CWspSettings settings = MakeSettings();
    EXPECT_FALSE(settings.LoadSettings());
    EXPECT_EQ(settings.m_strLocalIP, "10.1.2.3"); // the values stay in memory
    EXPECT_EQ(settings.m_listRecent.GetCount(), 10);
    EXPECT_FALSE(settings.SaveSettings());
    EXPECT_FALSE(settings.SaveAddressSetting());
    EXPECT_FALSE(settings.SetPersonalInfo("a", "b", "c", "d"));
}

TEST_F(SettingsTest, MovedProgramDirectoryRewritesEveryPathKey)
{
    const CString moved = "/srv/" + CString(150, 'm');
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
    EXPECT_FALSE(CWspSettings::RewriteMovedProgramDirectory(moved));
    EXPECT_EQ(ReadAll(IniPath()), after);
}

TEST_F(SettingsTest, MovedDirectoryCheckNeedsAFileAndTreatsAMissingDirectoryAsMoved)
{
    EXPECT_FALSE(CWspSettings::RewriteMovedProgramDirectory("/here"));
    EXPECT_EQ(ReadAll(IniPath()), ""); // no file was created

    GivenFile("[PersonalInfo]\nFullName=Kim\n");
    bool writeFailed = true;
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
        CWspSettings settings;
        settings.m_strLocalIP = c.own;
        EXPECT_EQ(settings.IsSameSubnet(c.other), c.same) << c.own << " / " << c.other;
    }
}
