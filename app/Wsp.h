#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

class CInitPersonalInfoDlg;
class CMessenger;
class CWspSettings;

// The application: brings the program up and runs it until the send window
// ends. In order: the display, the single-instance probe, the program folder
// (created and given the default skin and sounds when they are missing, then
// made the current directory), the first run or the repair of a moved
// program folder, the settings, the send window and the hidden frame with the
// tray icon, this copy's own identity and the messenger (the protocols between
// copies) opened with it, and the send window's run, which is the program's run.
//
// Environment that only tests and benchmarks set (see README); all but
// TANDEMWISP_REPORT_STARTUP are read only by a build with the test hooks:
//   TANDEMWISP_TEST_ANSWERS   answers the first-run dialog: "cancel", or the
//                             name, company, e-mail address and SMTP server
//                             joined by "|", then OK
//   TANDEMWISP_TEST_TRAY      "1" or "0": the desktop has a tray or not
//   TANDEMWISP_REPORT_STARTUP prints what happens to the send window on
//                             standard output, one "tandemwisp: ..." line each
//   TANDEMWISP_SCREENSHOT     a PNG path: the send window is saved there a
//                             second after it was first drawn
class CWspApp
{
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitNoDisplay = 2;

    // Runs the whole program and gives its exit code: kExitOk also when the
    // first run was cancelled or a running copy took over.
    int Run(int argc, char** argv);

private:
    // Whether to ask for the xcb platform: yes unless the user chose one
    // (QT_QPA_PLATFORM, -platform) or there is no X display. False when there
    // is no desktop to show on.
    static bool ChooseDisplay(int argc, char** argv, bool& askForXcb);
    // Creates the program folder when missing, installs the default skin and
    // sounds that it lacks and makes it the current directory.
    static bool PrepareProgramDirectory();
    // Runs the first-run dialog; false when the user cancelled.
    static bool RunFirstRun(CInitPersonalInfoDlg& dialog);
    // True when the settings folder exists (created when missing) and takes a
    // file; else false, with the reason.
    static bool SettingsFolderWritable(CString& reason);
    static void DeleteMessageBoxFiles();
    static void ReportSettingsNotWritable(const CString& reason);
    // Finds this copy's computer name and address (telling the user when it
    // has none) and opens the messenger with them and the settings.
    static void OpenMessenger(CMessenger& messenger, CWspSettings& settings);
};
