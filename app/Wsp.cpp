#include "app/Wsp.h"

#include "app/InitPersonalInfoDlg.h"
#include "app/MainFrm.h"
#include "app/WspDlg.h"
#include "appcore/LocalIdentity.h"
#include "appcore/MessageBoxFiles.h"
#include "appcore/UnreadMessages.h"
#include "appcore/WspSettings.h"
#include "controls/FlatStyle.h"
#include "controls/SystemTray.h"
#include "core/FileExceptionText.h"
#include "core/ProgramDirectory.h"
#include "messenger/Messenger.h"
#include "platform/base/Directories.h"
#include "platform/base/Environment.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Network.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ScopedPrompt.h"
#include "platform/ui/SingleInstance.h"
#include "platform/uicore/StringIds.h"
#include "platform/uicore/StringTable.h"
#include "platform/uicore/UserMessageTarget.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#ifndef TW_DEFAULT_SKIN_BUILD_DIR
#define TW_DEFAULT_SKIN_BUILD_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

const char* const kNoDisplay = "Tandemwisp needs a graphical desktop (no DISPLAY or WAYLAND_DISPLAY).";

// The screenshot is taken this long after the send window was first drawn,
// when its opening effect has played.
constexpr int kScreenshotDelayMs = 1000;

// A variable that only tests set; a program built without the test hooks
// never reads it, so no one can script its dialogs or pretend its tray.
CString TestHook(const char* name)
{
#if TW_TEST_HOOKS
    return GetEnvironment(name);
#else
    (void)name;
    return CString();
#endif
}

bool Reporting()
{
    static const bool reporting = !GetEnvironment("TANDEMWISP_REPORT_STARTUP").IsEmpty();
    return reporting;
}

// One line per event on standard output, for the tests and the benchmark.
void Report(const CString& line)
{
    if (!Reporting())
        return;
    std::printf("tandemwisp: %s\n", line.c_str());
    std::fflush(stdout);
}

long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// SIGTERM and SIGINT end the program the way "&Close" in the tray menu does,
// so the positions are written. The handler only writes a byte to a pipe;
// the user-interface thread reads it and calls the current action.
class CTerminationSignals
{
public:
    CTerminationSignals()
    {
        if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char bytes[16];
            while (::read(s_pipe[0], bytes, sizeof bytes) > 0) {
            }
            if (m_action)
                m_action();
        });
        struct sigaction action
        {
        };
        action.sa_handler = &CTerminationSignals::OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
    ~CTerminationSignals()
    {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    void SetAction(std::function<void()> action) { m_action = std::move(action); }

private:
    static void OnSignal(int)
    {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(s_pipe[1], &byte, 1);
        errno = saved;
    }

    static inline int s_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_action;
};

// Ends every modal loop that runs above keep (message boxes, dialogs, menus),
// as if each were cancelled, and then runs then from the event loop of keep.
// What a closed box's caller does next may open another; that one goes the
// same way before then runs.
void EndModalLoopsThen(const QPointer<QWidget>& keep, std::function<void()> then, int rounds = 50)
{
    auto closeAbove = [keep] {
        bool closedAny = false;
        for (int guard = 0; guard < 100; ++guard) {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                closedAny = true;
                continue;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == keep)
                break;
            // done() and not reject(): a window may refuse a plain cancel.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
            closedAny = true;
            if (QApplication::activeModalWidget() == modal)
                modal->hide();
        }
        return closedAny;
    };
    if (closeAbove() && rounds > 0) {
        // The loops just ended unwind first; the check runs again from below them.
        QObject* context = keep ? static_cast<QObject*>(keep.data()) : qApp;
        QTimer::singleShot(0, context, [keep, then = std::move(then), rounds] {
            EndModalLoopsThen(keep, then, rounds - 1);
        });
        return;
    }
    then();
}

// Watches the send window for the reports: when it is first drawn (with the
// time, for the benchmark), whether it shows once the program runs, each time
// it is shown or hidden afterwards, and the screenshot.
// Answers a second start from the moment the probe found no running copy,
// so that a copy still showing its first-run dialog is found too: the
// question is answered at once, and "come to the front" goes to whichever
// window the program shows by then (the first-run dialog, then the send window).
class CStartupAnswerer : public CUserMessageTarget
{
public:
    CStartupAnswerer()
    {
        OnMessage(CSingleInstance::kQuestion, [](const CUserMessage&) { return CSingleInstance::kAnswer; });
        OnMessage(CSingleInstance::kBringToFront, [this](const CUserMessage&) {
            if (m_bringToFront)
                m_bringToFront();
            return LRESULT(0);
        });
    }

    void SetBringToFront(std::function<void()> action) { m_bringToFront = std::move(action); }

private:
    std::function<void()> m_bringToFront;
};

class CSendWindowObserver : public QObject
{
public:
    explicit CSendWindowObserver(QWidget& window)
        : m_window(window), m_screenshot(TestHook("TANDEMWISP_SCREENSHOT"))
    {
        if (Reporting() || !m_screenshot.IsEmpty())
            m_window.installEventFilter(this);
    }

    // Called before the send window's run: the first turn of its event loop
    // finds the window shown, or hidden when it starts into the tray.
    void ReportWhenRunning()
    {
        QTimer::singleShot(0, this, [this] {
            m_running = true;
            Report(StringFormat("ready %s %d %d", m_window.isVisible() ? "visible" : "hidden", m_window.x(),
                                m_window.y()));
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            if (!m_drawn) {
                m_drawn = true;
                Report(StringFormat("shown %lld", MonotonicNanoseconds()));
                if (!m_screenshot.IsEmpty())
                    QTimer::singleShot(kScreenshotDelayMs, this, [this] { SaveScreenshot(); });
            }
            break;
        case QEvent::Show:
            if (m_running)
                Report("visible");
            break;
        case QEvent::Hide:
            if (m_running)
                Report("hidden");
            break;
        default:
            break;
        }
        return false;
    }

private:
    void SaveScreenshot()
    {
        const QImage image = m_window.grab().toImage();
        const fs::path path(m_screenshot.c_str());
        std::error_code ignored;
        if (path.has_parent_path())
            fs::create_directories(path.parent_path(), ignored);
        if (image.save(ToQString(m_screenshot), "PNG"))
            Report("screenshot " + m_screenshot);
        else
            std::fprintf(stderr, "tandemwisp: cannot save the screenshot %s\n", m_screenshot.c_str());
    }

    QWidget& m_window;
    CString m_screenshot;
    bool m_drawn = false;
    bool m_running = false;
};

// Under TANDEMWISP_TEST_ANSWERS no message box is shown: each is reported and
// answered with its cautious button, and other dialogs are cancelled.
class CReportingPrompt : public CPrompt
{
public:
    int MessageBox(QWidget*, const CString& text, const CString&, UINT type) override
    {
        CString line = text;
        line.Replace("\n", " ");
        Report("box " + line);
        return CautiousAnswer(type);
    }
    bool ChooseFiles(QWidget*, const CFileDialogRequest&, CStringList&) override { return false; }
    bool ChooseFolder(QWidget*, const CFolderRequest&, CString&) override { return false; }
    bool ChooseColor(QWidget*, COLORREF, COLORREF&) override { return false; }
    bool ChoosePrinter(QWidget*, QPrinter&) override { return false; }
};

// Splits "a|b|c|d" into its fields.
std::vector<CString> SplitAnswers(const CString& text)
{
    std::vector<CString> fields;
    int start = 0;
    for (int bar = text.Find('|'); bar >= 0; bar = text.Find('|', start)) {
        fields.push_back(text.Mid(start, bar - start));
        start = bar + 1;
    }
    fields.push_back(text.Mid(start));
    return fields;
}

// Types the scripted answers into the shown dialog and presses its button,
// as a user would.
void AnswerFirstRun(CInitPersonalInfoDlg& dialog, const CString& answers)
{
    if (answers.CompareNoCase("cancel") == 0) {
        GetDlgItemAs<QPushButton>(&dialog, CInitPersonalInfoDlg::IDC_CANCEL)->click();
        return;
    }
    const std::vector<CString> fields = SplitAnswers(answers);
    const int ids[] = {CInitPersonalInfoDlg::IDC_NAME, CInitPersonalInfoDlg::IDC_COMPANY,
                       CInitPersonalInfoDlg::IDC_EMAIL, CInitPersonalInfoDlg::IDC_SMTP};
    for (std::size_t i = 0; i < std::size(ids) && i < fields.size(); ++i)
        GetDlgItemAs<QLineEdit>(&dialog, ids[i])->setText(ToQString(fields[i]));
    GetDlgItemAs<QPushButton>(&dialog, CInitPersonalInfoDlg::IDC_OK)->click();
    // Without a name the dialog stays open: the answers end the first run then.
    if (dialog.isVisible())
        GetDlgItemAs<QPushButton>(&dialog, CInitPersonalInfoDlg::IDC_CANCEL)->click();
}

// The generated default skin, found from the executable's own place so that
// neither a build nor an installation names a folder of the other: in a build
// the executable is <build>/app/tandemwisp and the skin <build>/default-skin;
// installed, they are <prefix>/bin/tandemwisp and
// <prefix>/share/tandemwisp/default-skin.
fs::path DefaultSkinSource()
{
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    const fs::path parent = executable.parent_path().parent_path();
    for (const fs::path& source : {parent / "default-skin", parent / "share" / "tandemwisp" / "default-skin"})
        if (fs::is_regular_file(source / "Skin" / "Default.skn", ec))
            return source;
    return {};
}

// Copies what the program folder lacks of the default skin and sounds; a file
// that is there, the user's own or an older copy, is never replaced.
void InstallDefaultSkin(const fs::path& programDir)
{
    const fs::path source = DefaultSkinSource();
    if (source.empty()) {
        std::fprintf(stderr, "tandemwisp: the default skin was not found; windows are drawn without it\n");
        return;
    }
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path target = programDir / fs::relative(it->path(), source);
        std::error_code fileError;
        if (it->is_directory(fileError))
            fs::create_directories(target, fileError);
        else if (it->is_regular_file(fileError) && !fs::exists(fs::symlink_status(target, fileError)))
            fs::copy_file(it->path(), target, fs::copy_options::skip_existing, fileError);
        if (fileError)
            std::fprintf(stderr, "tandemwisp: cannot install %s: %s\n", target.c_str(),
                         fileError.message().c_str());
    }
    if (ec)
        std::fprintf(stderr, "tandemwisp: cannot read the default skin in %s: %s\n", source.c_str(),
                     ec.message().c_str());
}

bool FileExists(const CString& path)
{
    CFileStatus status;
    return CFile::GetStatus(path, status) != FALSE;
}

} // namespace

bool CWspApp::ChooseDisplay(int argc, char** argv, bool& askForXcb)
{
    askForXcb = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true; // the user's choice
    const CString platform = GetEnvironment("QT_QPA_PLATFORM");
    if (!platform.IsEmpty())
        return platform.Left(3) != "xcb" || !GetEnvironment("DISPLAY").IsEmpty();
    if (!GetEnvironment("DISPLAY").IsEmpty()) {
        // Absolute window positions, shaped windows and windows that move
        // themselves need X11; on a Wayland desktop XWayland provides it.
        askForXcb = true;
        return true;
    }
    // A Wayland desktop without X11: Qt takes what it has.
    return !GetEnvironment("WAYLAND_DISPLAY").IsEmpty();
}

bool CWspApp::PrepareProgramDirectory()
{
    const CString dir = GetDefaultProgramDirectory();
    if (!CreateDirectories(dir) || !SetCurrentDirectory(dir)) {
        const int error = errno;
        AfxMessageBox(StringFormat("Tandemwisp cannot use its program folder %s (%s).", dir.c_str(),
                                   std::system_category().message(error).c_str()),
                      MB_OK | MB_ICONSTOP);
        return false;
    }
    // From here on the current directory is the program directory.
    InitProgramDirectory();
    InstallDefaultSkin(fs::path(GetProgramDirectory().c_str()));
    return true;
}

bool CWspApp::RunFirstRun(CInitPersonalInfoDlg& dialog)
{
    Report("first run");
    const CString answers = TestHook("TANDEMWISP_TEST_ANSWERS");
    if (!answers.IsEmpty())
        QTimer::singleShot(0, &dialog, [&dialog, answers] { AnswerFirstRun(dialog, answers); });
    return dialog.DoModal() == IDOK;
}

bool CWspApp::SettingsFolderWritable(CString& reason)
{
    const CString folder = GetSettingsDirectory();
    if (!CreateDirectories(folder)) {
        reason = std::system_category().message(errno);
        return false;
    }
    // Only a file really written tells: permissions, a read-only mount or a
    // full disk all show here.
    CString probe = folder + "/.Tandemwisp.ini.XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        reason = std::system_category().message(errno);
        return false;
    }
    const bool written = ::write(fd, "\n", 1) == 1;
    const int error = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written)
        reason = std::system_category().message(error);
    return written;
}

void CWspApp::DeleteMessageBoxFiles()
{
    const CMessageBoxFiles sent(CMessageBoxFiles::sentBox);
    const CMessageBoxFiles received(CMessageBoxFiles::receivedBox);
    for (const CString& path :
         {received.GetTextPath(), sent.GetTextPath(), received.GetIndexPath(), sent.GetIndexPath()}) {
        if (!FileExists(path))
            continue;
        try {
            CFile::Remove(path);
        } catch (const CFileException& error) {
            ReportFileException(error);
        }
    }
}

void CWspApp::ReportSettingsNotWritable(const CString& reason)
{
    AfxMessageBox(StringFormat("Tandemwisp cannot write its settings file %s (%s).\n"
                               "Your settings will not be kept after this run, and the message boxes "
                               "are left as they are.",
                               CWspSettings::GetSettingsPath().c_str(), reason.c_str()),
                  MB_OK | MB_ICONEXCLAMATION);
}

void CWspApp::OpenMessenger(CMessenger& messenger, CWspSettings& settings)
{
    const CString computerName = GetComputerName();
    bool storeFailed = false;
    const CString ownIP = ChooseOwnIP(settings, storeFailed);
    if (ownIP.IsEmpty())
        AfxMessageBox(LoadString(IDS_NO_IP_ADDRESS));
    if (storeFailed)
        AfxMessageBox("The own address could not be stored in " + CWspSettings::GetSettingsPath() + ".",
                      MB_OK | MB_ICONEXCLAMATION);
    messenger.Open(settings, ownIP, computerName);
}

int CWspApp::Run(int argc, char** argv)
{
    bool askForXcb = false;
    if (!ChooseDisplay(argc, argv, askForXcb)) {
        std::fprintf(stderr, "%s\n", kNoDisplay);
        return kExitNoDisplay;
    }
    // Asked for on the command line rather than in the environment, so that
    // programs started from here (a browser for a link) choose for themselves.
    static char platformOption[] = "-platform";
    static char xcb[] = "xcb";
    std::vector<char*> arguments(argv, argv + argc);
    if (askForXcb) {
        arguments.push_back(platformOption);
        arguments.push_back(xcb);
    }
    int argumentCount = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    // A running copy is brought to the front and this one ends, before it
    // opens any window.
    CSingleInstance instance;
    if (instance.BringRunningCopyToFront()) {
        Report("handed over to the running copy");
        return kExitOk;
    }

    QApplication application(argumentCount, arguments.data());
    QApplication::setApplicationName(QStringLiteral("Tandemwisp"));
    // Every standard control of every window takes the flat look.
    CFlatStyle::Install();
    Report("platform " + FromQString(QGuiApplication::platformName()));
    // Hiding the send window into the tray must not end the program: the send
    // window's run does.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallPromptMessageBoxHandler();
    CReportingPrompt reportingPrompt;
    std::optional<CScopedPrompt> scriptedPrompts;
    if (!TestHook("TANDEMWISP_TEST_ANSWERS").IsEmpty())
        scriptedPrompts.emplace(reportingPrompt);
    if (const CString tray = TestHook("TANDEMWISP_TEST_TRAY"); !tray.IsEmpty())
        CSystemTray::SetTrayAvailableForTesting(tray == "1");
    CTerminationSignals termination;

    CStartupAnswerer answerer;
    // Every way out of Run stops answering before the answerer goes.
    struct StopListening
    {
        CSingleInstance& instance;
        ~StopListening() { instance.Stop(); }
    } stopListening{instance};
    if (instance.Listen(answerer))
        Report("listening " + instance.GetSocketPath());
    else
        std::fprintf(stderr, "tandemwisp: %s; a second start will not find this copy\n",
                     instance.GetError().c_str());

    if (!PrepareProgramDirectory())
        return kExitFailed;

    // A start without a settings file is a first run.
    const bool firstRun = !FileExists(CWspSettings::GetSettingsPath());
    CInitPersonalInfoDlg firstRunDialog;
    bool settingsReported = false;
    if (firstRun) {
        termination.SetAction([&firstRunDialog] {
            EndModalLoopsThen(&firstRunDialog, [&firstRunDialog] { firstRunDialog.reject(); });
        });
        answerer.SetBringToFront([&firstRunDialog] {
            firstRunDialog.raise();
            firstRunDialog.activateWindow();
        });
        if (!RunFirstRun(firstRunDialog)) {
            Report("first run cancelled");
            return kExitOk;
        }
        // The boxes start empty on a first run, but only when the settings
        // file can be written: else every start would be a first run and
        // would delete them again.
        CString reason;
        if (SettingsFolderWritable(reason)) {
            DeleteMessageBoxFiles();
        } else {
            ReportSettingsNotWritable(reason);
            settingsReported = true;
        }
    } else {
        bool writeFailed = false;
        if (CWspSettings::RewriteMovedProgramDirectory(GetCurrentDirectory(), &writeFailed))
            Report("program folder moved");
        if (writeFailed)
            std::fprintf(stderr,
                         "tandemwisp: the settings file %s could not be updated for the moved folder\n",
                         CWspSettings::GetSettingsPath().c_str());
    }

    int result = kExitOk;
    // The settings, written with their defaults when the file is missing.
    CWspSettings settings;
    settings.LoadSettings();
    // The protocols between copies: made before the send window, opened once
    // this copy's identity is known, and closed after the window is gone.
    CMessenger messenger;
    {
        CWspDlg sendWindow(messenger, settings);
        if (firstRun) {
            const bool stored =
                sendWindow.SetPersonalInfo(firstRunDialog.GetName(), firstRunDialog.GetCompany(),
                                           firstRunDialog.GetEMail(), firstRunDialog.GetSmtpServer());
            if ((!stored || !FileExists(CWspSettings::GetSettingsPath())) && !settingsReported)
                ReportSettingsNotWritable("it could not be written");
        }

        QPointer<CMainFrm> frame = new CMainFrm(&sendWindow);
        if (!frame->LoadFrame()) {
            delete frame.data();
            return kExitFailed;
        }
        // Without a tray the program runs on with its send window, which
        // then goes to the task bar where it would hide into the tray.
        if (!frame->HasTray())
            Report("no tray");

        CSendWindowObserver observer(sendWindow);
        answerer.SetBringToFront([&sendWindow] { sendWindow.SendUserMessage(WM_WSP_BRING_TO_FRONT); });

        // A box of the identity lookup open at a termination signal is
        // cancelled, and the program ends as "&Close" ends it, without running
        // the send window.
        bool endBeforeRun = false;
        termination.SetAction([&endBeforeRun] {
            endBeforeRun = true;
            EndModalLoopsThen(nullptr, [] {});
        });
        OpenMessenger(messenger, settings);

        // A box or dialog open at that moment is cancelled first, so that
        // its loop does not keep the program running.
        termination.SetAction([&sendWindow, &frame] {
            EndModalLoopsThen(&sendWindow, [&sendWindow, &frame] {
                if (frame)
                    frame->OnAppExit();
                else
                    sendWindow.EndDialog(IDCANCEL);
            });
        });
        if (endBeforeRun) {
            frame->OnAppExit();
        } else {
            // What the user had not read at the last end comes back first, and
            // what is unread now is kept for the next start, however it ends.
            sendWindow.RestoreUnreadMessages();
            observer.ReportWhenRunning();
            if (sendWindow.DoModal() < 0)
                result = kExitFailed;
            if (!CUnreadMessages::Keep(messenger.GetReceivedList()))
                std::fprintf(stderr, "tandemwisp: the unread messages could not be kept in %s\n",
                             CUnreadMessages::GetPath().c_str());
        }
        termination.SetAction({});
        instance.Stop();
        answerer.SetBringToFront({});
        delete frame.data();
    }
    messenger.Close();
    Report("ended");
    return result;
}
