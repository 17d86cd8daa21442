// The real program started as processes, offscreen, each with its own
// settings folder, program folder and address: first run, the moved program
// folder, one copy per desktop, closing and restoring, starting hidden, and a
// screenshot of the send window.
#include "ProgramProcess.h"

#include "platform/base/Network.h"
#include "platform/base/Profile.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Reads the whole file as bytes; a missing file gives an empty string, because the stream simply
// fails.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates any missing parent folders first. The stream is a temporary, so the file is flushed and
// closed at the end of the statement.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The four box files that a first run empties, and that a cancelled or unwritable first run must
// leave as they were.
const char* const kBoxes[] = {"SendBox.wsd", "SendText.wsd", "ReceiveBox.wsd", "ReceiveText.wsd"};

class StartupTest : public ::testing::Test
{
protected:
    // Each test gets fresh config, home and runtime folders under its own temporary folder. The
    // runtime folder is made private to the user, as desktop runtime folders are expected to be.
    // Home is resolved to its canonical path, the form the tests compare the stored Directory
    // against.
    void SetUp() override
    {
        fs::create_directories(Config());
        fs::create_directories(m_dir / "home");
        fs::create_directories(m_dir / "run");
        ::chmod((m_dir / "run").c_str(), 0700);
        m_home = fs::canonical((m_dir / "home").c_str()).string();
    }

    CString Config() const { return m_dir / "config"; }
    CString IniPath() const { return Config() + "/Tandemwisp.ini"; }
    CString Home() const { return m_home; }

    // Holds every variable the program reads for a test start; address sets the one it uses as its
    // own, and tests change entries of the returned map before Start. The answers are four fields
    // split by bars, in the order name, company, e-mail and mail server, as the first-run test's
    // checks show. A name alone is enough for an ordinary first run.
    ProgramProcess::Environment Environment(const char* address) const
    {
        return {
            {"QT_QPA_PLATFORM", "offscreen"},
            {"TANDEMWISP_CONFIG", Config()},
            {"TANDEMWISP_HOME", Home()},
            {"TANDEMWISP_ADDRESS", address},
            {"TANDEMWISP_COMPUTERNAME", "E2E-START"},
            {"TANDEMWISP_REPORT_STARTUP", "1"},
            {"XDG_RUNTIME_DIR", m_dir / "run"},
            // Message boxes are reported, not shown; a first run gets these answers.
            {"TANDEMWISP_TEST_ANSWERS", "Kim|||"},
        };
    }

    std::unique_ptr<ProgramProcess> Start(const ProgramProcess::Environment& environment)
    {
        auto process = std::make_unique<ProgramProcess>(TW_PROGRAM, environment);
        // Uses EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void. A failed start is still reported, and the later waits then fail with the
        // transcript.
        EXPECT_TRUE(process->Start());
        return process;
    }

    // A settings file as an earlier run left it, so this start is no first run.
    void WriteSettings(const std::string& extra = "")
    {
        // extra follows the [Open] section, so it must start with its own section header, or its
        // keys would land in [Open].
        WriteFile(IniPath().c_str(), "[Main]\nDirectory=" + std::string(Home()) +
                                         "\n[PersonalInfo]\nFullName=Kim\n[Open]\nType=4\n" + extra);
    }

    CString Ini(const char* section, const char* key) const
    {
        // The "<missing>" default tells an absent key apart from an empty one.
        return GetPrivateProfileString(section, key, "<missing>", IniPath());
    }

    // "&Close" by the signal that stands for it; the program must end well.
    static void Close(ProgramProcess& program, int boxes = 0)
    {
        // Boxes are counted before the signal, so a box shown while closing is not included. An
        // exit by signal gives a negative code and fails the check for 0.
        EXPECT_EQ(program.CountLines("tandemwisp: box"), boxes) << program.Transcript();
        program.Signal(SIGTERM);
        const std::optional<int> code = program.WaitForExit();
        EXPECT_EQ(code, 0) << program.Transcript();
    }

    TempDir m_dir;
    std::string m_home;
};

TEST_F(StartupTest, FirstRunStoresThePersonalInformationAndEmptiesTheBoxes)
{
    for (const char* box : kBoxes)
        WriteFile(fs::path(Home().c_str()) / box, "left over");
    WriteFile(fs::path(Home().c_str()) / "Send.wav", "the user's own sound");

    auto env = Environment("127.0.0.40");
    // All four fields are filled, and each is read back below from the PersonalInfo section.
    env["TANDEMWISP_TEST_ANSWERS"] = "Kim Minsu|Q7|kim@example.org|mail.example.org";
    auto program = Start(env);
    ASSERT_TRUE(program->WaitForLine("tandemwisp: first run")) << program->Transcript();
    ASSERT_TRUE(program->WaitForLine("tandemwisp: ready visible")) << program->Transcript();

    EXPECT_EQ(Ini("PersonalInfo", "FullName"), "Kim Minsu");
    EXPECT_EQ(Ini("PersonalInfo", "Company"), "Q7");
    EXPECT_EQ(Ini("PersonalInfo", "EMail"), "kim@example.org");
    EXPECT_EQ(Ini("PersonalInfo", "SMTP"), "mail.example.org");
    EXPECT_EQ(Ini("Main", "Directory"), Home());
    // Each left-over box must have been replaced, while the user's own sound file beside them
    // stays as it was.
    for (const char* box : kBoxes)
        EXPECT_NE(ReadFile(fs::path(Home().c_str()) / box), "left over") << box;
    // The default skin, and the second skin the chooser offers, were
    // installed beside the user's files, which stay.
    EXPECT_TRUE(fs::is_regular_file(fs::path(Home().c_str()) / "Skin" / "Default.skn"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(Home().c_str()) / "Skin" / "Rose.skn"));
    EXPECT_TRUE(fs::is_directory(fs::path(Home().c_str()) / "Skin" / "Rose"));
    EXPECT_TRUE(fs::is_regular_file(fs::path(Home().c_str()) / "Button1U.img"));
    EXPECT_EQ(ReadFile(fs::path(Home().c_str()) / "Send.wav"), "the user's own sound");
    // A first run with a full name shows no message box.
    EXPECT_EQ(program->CountLines("tandemwisp: box"), 0) << program->Transcript();
    Close(*program);
}

TEST_F(StartupTest, CancelledFirstRunEndsWithoutWritingSettings)
{
    const struct
    {
        const char* answers;
        int inputNameBoxes;
    } cases[] = {{"cancel", 0}, {"|Q7|kim@example.org|", 1}}; // OK without a name, then Cancel
    for (const auto& c : cases) {
        // The left-over boxes are rewritten for each case, so each case checks its own run;
        // neither case may write a settings file.
        for (const char* box : kBoxes)
            WriteFile(fs::path(Home().c_str()) / box, "left over");
        auto env = Environment("127.0.0.41");
        env["TANDEMWISP_TEST_ANSWERS"] = c.answers;
        auto program = Start(env);
        EXPECT_EQ(program->WaitForExit(), 0) << program->Transcript();
        EXPECT_EQ(program->CountLines("tandemwisp: first run cancelled"), 1) << program->Transcript();
        EXPECT_EQ(program->CountLines("tandemwisp: box Input name."), c.inputNameBoxes)
            << program->Transcript();
        EXPECT_EQ(program->CountLines("tandemwisp: ready"), 0);
        EXPECT_FALSE(fs::exists(IniPath().c_str()));
        for (const char* box : kBoxes)
            EXPECT_EQ(ReadFile(fs::path(Home().c_str()) / box), "left over") << box;
    }
}

TEST_F(StartupTest, SettingsThatCannotBeWrittenAreReportedAndTheBoxesKept)
{
    // A settings folder below a plain file cannot be created, not even by root.
    WriteFile((m_dir / "blocker").c_str(), "not a folder");
    auto env = Environment("127.0.0.42");
    // A path below a plain file, so creating the settings folder fails whatever the permissions.
    env["TANDEMWISP_CONFIG"] = m_dir / "blocker/config";
    env["TANDEMWISP_TEST_ANSWERS"] = "Kim|||";
    for (const char* box : kBoxes)
        WriteFile(fs::path(Home().c_str()) / box, "left over");

    // Every start is a first run then, and none may empty the boxes.
    for (int run = 0; run < 2; ++run) {
        // Nothing is stored, so the second run is again a first run. The one box shown is the
        // write failure, which Close expects.
        auto program = Start(env);
        ASSERT_TRUE(program->WaitForLine("tandemwisp: first run")) << program->Transcript();
        ASSERT_TRUE(program->WaitForLine("tandemwisp: box Tandemwisp cannot write its settings file"))
            << program->Transcript();
        ASSERT_TRUE(program->WaitForLine("tandemwisp: ready visible")) << program->Transcript();
        Close(*program, 1);
        for (const char* box : kBoxes)
            EXPECT_EQ(ReadFile(fs::path(Home().c_str()) / box), "left over") << box << " run " << run;
    }
}

TEST_F(StartupTest, MovedProgramFolderPointsThePathsIntoTheCurrentOne)
{
    const std::string home(Home());
    const struct
    {
        std::string from; // the folder the settings were written in
        bool rewritten;
    } cases[] = {{"/old/place/tandemwisp", true}, {home, false}};
    for (const auto& c : cases) {
        // Paths of the folder the settings were written in: a skin of its
        // own, the user's own sound.
        WriteFile(IniPath().c_str(), "[Main]\nDirectory=" + c.from +
                                         "\n[PersonalInfo]\nFullName=Kim\n[Open]\nType=4\n"
                                         "[Skin]\nVersion=2.0\nDirectory=" +
                                         c.from + "/Skin/Default/\nFileName=" + c.from +
                                         "/Skin/Default.skn\n"
                                         "[Sound]\nSendPath=" +
                                         c.from + "/Mine.wav\n[Misc]\nDownFolder=" + c.from + "/Down\n");
        // The settings file was rewritten just above for this case, so each case starts from its
        // own stored paths.
        auto program = Start(Environment("127.0.0.43"));
        ASSERT_TRUE(program->WaitForLine("tandemwisp: ready")) << program->Transcript();
        EXPECT_EQ(program->CountLines("tandemwisp: first run"), 0);
        EXPECT_EQ(program->CountLines("tandemwisp: program folder moved"), c.rewritten ? 1 : 0);
        Close(*program);

        // The expected base of the paths is home after a rewrite, and the stored folder otherwise.
        // The send sound is the exception: when rewritten it becomes home's Send.wav rather than
        // the moved Mine.wav, and the other three sounds are set to home too.
        const CString to = c.rewritten ? Home() : CString(c.from);
        EXPECT_EQ(Ini("Main", "Directory"), Home());
        EXPECT_EQ(Ini("Skin", "Version"), c.rewritten ? "3.0" : "2.0");
        EXPECT_EQ(Ini("Skin", "Directory"), to + "/Skin/Default/");
        EXPECT_EQ(Ini("Skin", "FileName"), to + "/Skin/Default.skn");
        EXPECT_EQ(Ini("Sound", "SendPath"), c.rewritten ? Home() + "/Send.wav" : to + "/Mine.wav");
        EXPECT_EQ(Ini("Misc", "DownFolder"), to + "/Down");
        if (c.rewritten) {
            EXPECT_EQ(Ini("Sound", "ReceivePath"), Home() + "/Receive.wav");
            EXPECT_EQ(Ini("Sound", "BellPath"), Home() + "/Bell.wav");
            EXPECT_EQ(Ini("Sound", "StampPath"), Home() + "/Stamp.wav");
        }
        // The personal information survives the rewrite.
        EXPECT_EQ(Ini("PersonalInfo", "FullName"), "Kim");
    }
}

TEST_F(StartupTest, SecondStartBringsTheFirstCopyToTheFrontAndEnds)
{
    // MinimizeCheck with a tray makes the first copy start hidden, so the second start's effect
    // shows up as the first becoming visible.
    WriteSettings("[Misc]\nMinimizeCheck=1\n");
    auto env = Environment("127.0.0.44");
    env["TANDEMWISP_TEST_TRAY"] = "1";
    auto first = Start(env);
    ASSERT_TRUE(first->WaitForLine("tandemwisp: ready hidden")) << first->Transcript();

    auto second = Start(env);
    // The second copy hands over, ends with 0 and never reaches ready.
    EXPECT_EQ(second->WaitForExit(), 0) << second->Transcript();
    EXPECT_EQ(second->CountLines("tandemwisp: handed over to the running copy"), 1) << second->Transcript();
    EXPECT_EQ(second->CountLines("tandemwisp: ready"), 0);

    EXPECT_TRUE(first->WaitForLine("tandemwisp: visible")) << first->Transcript();
    EXPECT_TRUE(first->Running());
    Close(*first);
}

TEST_F(StartupTest, SecondStartDuringTheFirstRunDialogHandsOverInsteadOfStartingAnotherFirstRun)
{
    // Without answers the first copy waits in its first-run dialog.
    auto env = Environment("127.0.0.48");
    env.erase("TANDEMWISP_TEST_ANSWERS");
    auto first = Start(env);
    ASSERT_TRUE(first->WaitForLine("tandemwisp: first run")) << first->Transcript();

    // The second start must find the copy still in its first-run dialog and hand over, instead of
    // running a first run of its own.
    auto second = Start(env);
    EXPECT_EQ(second->WaitForExit(), 0) << second->Transcript();
    EXPECT_EQ(second->CountLines("tandemwisp: handed over to the running copy"), 1) << second->Transcript();
    EXPECT_EQ(second->CountLines("tandemwisp: first run"), 0) << second->Transcript();

    EXPECT_TRUE(first->Running());
    // Terminating during the dialog counts as cancelling the first run and still ends with code 0.
    first->Signal(SIGTERM);
    EXPECT_EQ(first->WaitForExit(), 0) << first->Transcript();
    EXPECT_EQ(first->CountLines("tandemwisp: first run cancelled"), 1) << first->Transcript();
}

TEST_F(StartupTest, TestControlIsTakenOnlyFromAPrivateFifoOfThisUser)
{
    const std::string fifo = m_dir / "control";
    const std::string plain = m_dir / "plain";
    WriteFile(plain, "");
    const struct
    {
        const char* name;
        std::string path;
        mode_t mode;
        // Only a FIFO with mode 0600 is taken. Write access for others or the group, or a plain
        // file, is refused and reported on standard error.
        bool taken;
    } cases[] = {
        {"private FIFO", fifo, 0600, true},
        {"FIFO others may write", fifo, 0622, false},
        {"FIFO of the group", fifo, 0660, false},
        {"plain file", plain, 0600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings();
        ::unlink(fifo.c_str());
        // The FIFO is removed and made again for each case, because mkfifo fails on an existing
        // path. chmod then sets the exact mode, which mkfifo's own mode would have had masked by
        // the umask. In the plain-file case the FIFO stays 0600 and is not used.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0);
        auto env = Environment("127.0.0.49");
        env["TANDEMWISP_TEST_CONTROL"] = c.path;
        auto program = Start(env);
        ASSERT_TRUE(program->WaitForLine("tandemwisp: ready")) << program->Transcript();
        EXPECT_EQ(program->CountLines("tandemwisp: control ready"), c.taken ? 1 : 0) << program->Transcript();
        // The refusal is looked for in standard error, and the control line in standard output.
        EXPECT_EQ(program->Errors().find("was refused") != std::string::npos, !c.taken)
            << program->Transcript();
        Close(*program);
    }
}

TEST_F(StartupTest, SocketLeftByAKilledCopyDoesNotStopANewStart)
{
    WriteSettings();
    auto env = Environment("127.0.0.45");
    auto killed = Start(env);
    const auto listening = killed->WaitForLine("tandemwisp: listening ");
    ASSERT_TRUE(listening) << killed->Transcript();
    // The socket path is the text after the prefix of the listening line.
    const std::string socket = listening->substr(std::string("tandemwisp: listening ").size());
    killed->Signal(SIGKILL);
    // SIGKILL gives the program no chance to remove its socket. symlink_status finds the file left
    // behind without following any link.
    EXPECT_EQ(killed->WaitForExit(), -SIGKILL);
    ASSERT_TRUE(fs::exists(fs::symlink_status(socket)));

    auto next = Start(env);
    ASSERT_TRUE(next->WaitForLine("tandemwisp: ready visible")) << next->Transcript();
    // The new copy must take over the left-over socket at the same path, rather than failing or
    // handing over to the dead copy.
    EXPECT_TRUE(next->WaitForLine("tandemwisp: listening " + socket)) << next->Transcript();

    // The new copy is the one a further start finds.
    auto third = Start(env);
    EXPECT_EQ(third->WaitForExit(), 0) << third->Transcript();
    EXPECT_EQ(third->CountLines("tandemwisp: handed over to the running copy"), 1) << third->Transcript();
    Close(*next);
}

TEST_F(StartupTest, CloseWritesPositionsAndFlagsAndARestartPutsTheWindowBack)
{
    // Stored positions and always-on-top flags. Left and Top reappear in the ready line, and Close
    // must write everything back unchanged.
    WriteSettings("[SendPos]\nLeft=300\nTop=150\nRight=710\nBottom=350\n"
                  "[BuddyPos]\nLeft=90\nTop=150\nRight=230\nBottom=350\n"
                  "[AlwaysOnTop]\nSend=0\nBuddy=0\nConfirm=1\nChat=1\n");
    const auto env = Environment("127.0.0.46");
    // Two runs, so the second starts from what the first wrote when it closed.
    for (int run = 0; run < 2; ++run) {
        auto program = Start(env);
        const auto ready = program->WaitForLine("tandemwisp: ready visible");
        ASSERT_TRUE(ready) << program->Transcript();
        EXPECT_EQ(*ready, "tandemwisp: ready visible 300 150") << "run " << run;
        Close(*program);

        EXPECT_EQ(Ini("SendPos", "Left"), "300");
        EXPECT_EQ(Ini("SendPos", "Top"), "150");
        EXPECT_EQ(Ini("SendPos", "Right"), "710");
        EXPECT_EQ(Ini("SendPos", "Bottom"), "350");
        EXPECT_EQ(Ini("BuddyPos", "Left"), "90");
        EXPECT_EQ(Ini("BuddyPos", "Bottom"), "350");
        // The confirm dialog's position was not stored beforehand, so finding it shows that Close
        // writes it.
        EXPECT_NE(Ini("ConfirmDlgPos", "Left"), "<missing>");
        EXPECT_EQ(Ini("AlwaysOnTop", "Send"), "0");
        EXPECT_EQ(Ini("AlwaysOnTop", "Confirm"), "1");
        EXPECT_EQ(Ini("AlwaysOnTop", "Chat"), "1");
        // The send window was shown, so Close records it as visible.
        EXPECT_EQ(Ini("Visible", "Send"), "1");
    }
}

TEST_F(StartupTest, MinimizeCheckStartsHiddenInTheTrayOrShownWithoutOne)
{
    const struct
    {
        const char* tray;
        const char* ready;
        const char* visibleAtClose;
    } cases[] = {{"1", "tandemwisp: ready hidden", "0"}, {"0", "tandemwisp: ready visible", nullptr}};
    for (const auto& c : cases) {
        WriteSettings("[Misc]\nMinimizeCheck=1\n");
        auto env = Environment("127.0.0.47");
        env["TANDEMWISP_TEST_TRAY"] = c.tray;
        auto program = Start(env);
        ASSERT_TRUE(program->WaitForLine(c.ready)) << program->Transcript();
        // Comparing with std::string compares the text, not the pointers.
        EXPECT_EQ(program->CountLines("tandemwisp: no tray"), c.tray == std::string("0") ? 1 : 0);
        Close(*program);
        if (c.visibleAtClose) {
            EXPECT_EQ(Ini("Visible", "Send"), c.visibleAtClose) << "tray " << c.tray;
        }
        // The option itself is kept.
        EXPECT_EQ(Ini("Misc", "MinimizeCheck"), "1");
    }
}

TEST_F(StartupTest, ScreenshotOfTheSendWindow)
{
    WriteSettings();
    const std::string path = std::string(TW_TEST_ARTIFACTS) + "/send-window-started.png";
    // Any earlier file is removed first, so only this run's screenshot can pass.
    fs::remove(path);
    auto env = Environment("127.0.0.48");
    env["TANDEMWISP_SCREENSHOT"] = path;
    auto program = Start(env);
    ASSERT_TRUE(program->WaitForLine("tandemwisp: screenshot " + path)) << program->Transcript();
    Close(*program);

    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(410, 200));
    // The skin's picture, not an empty window.
    int differing = 0;
    // Samples every tenth pixel in both directions. A 410 by 200 picture gives 41 by 20, or 820
    // samples, and more than 100 of them must differ from the top-left pixel.
    const QRgb corner = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 10)
        for (int x = 0; x < image.width(); x += 10)
            differing += image.pixel(x, y) != corner ? 1 : 0;
    EXPECT_GT(differing, 100);
}

TEST_F(StartupTest, WithoutADisplayItSaysSoAndEnds)
{
    auto env = Environment("127.0.0.49");
    // kUnset also removes these from the inherited environment, so no display of the machine
    // running the tests is found.
    env["QT_QPA_PLATFORM"] = ProgramProcess::kUnset;
    env["DISPLAY"] = ProgramProcess::kUnset;
    env["WAYLAND_DISPLAY"] = ProgramProcess::kUnset;
    auto program = Start(env);
    // Exit code 2 with the message on standard error, and no settings file written.
    EXPECT_EQ(program->WaitForExit(), 2);
    EXPECT_NE(program->Errors().find("Tandemwisp needs a graphical desktop (no DISPLAY or WAYLAND_DISPLAY)."),
              std::string::npos)
        << program->Transcript();
    EXPECT_FALSE(fs::exists(IniPath().c_str()));
}

} // namespace

TEST_F(StartupTest, AStoredOwnAddressNoInterfaceHoldsIsReplacedByTheOwnOne)
{
    // 192.0.2.55 is held by no interface here; nothing is sent to it.
    WriteSettings("[Misc]\nQuickStart=1\nLocalIP=192.0.2.55\n");
    // QuickStart with a stored LocalIP; the address given to this start replaces it while the
    // program runs, and it stays after Close.
    auto program = Start(Environment("127.0.0.39"));
    ASSERT_TRUE(program->WaitForLine("tandemwisp: ready")) << program->Transcript();
    EXPECT_EQ(Ini("Misc", "LocalIP"), "127.0.0.39");
    Close(*program);
    EXPECT_EQ(Ini("Misc", "LocalIP"), "127.0.0.39");
}

TEST_F(StartupTest, ACopyWithoutAnAddressIsToldSoAndRunsOn)
{
    // In a network namespace of its own only the loopback link is up: no
    // interface gives this copy an address.
    {
        // The check runs in this test process, inside a block so that the ScopedEnv ends before
        // the program starts. A host that has an address cannot run the test, so it is skipped.
        ScopedEnv unfixed("TANDEMWISP_ADDRESS", nullptr);
        if (!GetOwnIPAddress().IsEmpty())
            GTEST_SKIP() << "this host has an address; the test needs a network namespace of its own";
    }
    WriteSettings();
    // An empty address: the program finds none, shows its "Fail to get IP address." box, which the
    // test answers settle, and then runs on, so Close expects one box.
    auto env = Environment("");
    auto program = Start(env);
    ASSERT_TRUE(program->WaitForLine("tandemwisp: box Fail to get IP address.")) << program->Transcript();
    ASSERT_TRUE(program->WaitForLine("tandemwisp: ready visible")) << program->Transcript();
    Close(*program, 1);
}

TEST_F(StartupTest, ATerminationWhileTheNoAddressBoxIsOpenEndsTheProgram)
{
    {
        ScopedEnv unfixed("TANDEMWISP_ADDRESS", nullptr);
        if (!GetOwnIPAddress().IsEmpty())
            GTEST_SKIP() << "this host has an address; the test needs a network namespace of its own";
    }
    WriteSettings();
    // The box is shown, not answered: the signal is taken in its loop, the
    // first this start runs.
    auto env = Environment("");
    // Without answers the box stays open.
    env.erase("TANDEMWISP_TEST_ANSWERS");
    auto program = Start(env);
    // Waiting for the listening line makes sure the program got that far before the signal. It
    // must then end with 0, never print ready, and print ended once.
    ASSERT_TRUE(program->WaitForLine("tandemwisp: listening")) << program->Transcript();
    program->Signal(SIGTERM);
    EXPECT_EQ(program->WaitForExit(), 0) << program->Transcript();
    EXPECT_EQ(program->CountLines("tandemwisp: ready"), 0) << program->Transcript();
    EXPECT_EQ(program->CountLines("tandemwisp: ended"), 1) << program->Transcript();
}
