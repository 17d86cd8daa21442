#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <chrono>
#include <memory>

class CUserMessageTarget;

// Keeps one running copy of the program per user, display and settings
// folder. The running copy listens on a Unix-domain socket; a copy that starts
// later connects, asks the question that only a running copy answers with
// kAnswer and, on that answer, asks it to come to the front and ends.
//
// Each request on the socket is a message id and two integers, each answer
// the window's result. The listener hands the question to its window with
// SendUserMessage on the user-interface thread and answers with its result;
// the request to come to the front is posted to the window. Only the two
// messages are passed on; any other is answered with 0.
//
// A socket left behind by a copy that was killed, or held by a copy that does
// not answer within the timeout, counts as no copy: the next listener takes
// its name over.
class CSingleInstance
{
public:
    static constexpr UINT kQuestion = WM_USER + 108;
    static constexpr UINT kBringToFront = WM_USER + 112;
    static constexpr LRESULT kAnswer = 0x4557CCCC;
    static constexpr std::chrono::milliseconds kDefaultTimeout{2000};

    explicit CSingleInstance(CString socketPath = DefaultSocketPath(),
                             std::chrono::milliseconds timeout = kDefaultTimeout);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // ${XDG_RUNTIME_DIR:-/tmp}/tandemwisp-<uid>-<hash>.sock, the hash taken
    // over the display the program shows on and the settings folder, so that
    // copies with settings of their own run side by side.
    static CString DefaultSocketPath();
    const CString& GetSocketPath() const { return m_strPath; }

    // Asks a running copy whether it is one (kQuestion); when it answers
    // kAnswer, asks it to come to the front (kBringToFront) and returns true:
    // this copy should end. False when no copy answered in time.
    bool BringRunningCopyToFront();

    // Takes the socket's name (removing one that no copy answers on) and
    // answers for window from now on, until Stop or destruction. The window
    // must outlive the listening. False, with the reason in GetError, when
    // the name cannot be taken or a copy already answers on it.
    bool Listen(CUserMessageTarget& window);
    bool IsListening() const;
    // Stops answering, closes the socket and removes its name.
    void Stop();

    const CString& GetError() const { return m_strError; }

private:
    class Listener;

    CString m_strPath;
    std::chrono::milliseconds m_timeout;
    CString m_strError;
    std::unique_ptr<Listener> m_listener;
};
