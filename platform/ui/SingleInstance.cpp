/*
 * Keeps one running copy per user and desktop over a Unix-domain socket, using asio. A starting
 * copy talks to the path through CProbe, one bounded request at a time. The running copy's
 * Listener accepts on a thread of its own, decodes each fixed-size little-endian request there,
 * hands it to the thread that created the listener, and writes the result back from the I/O
 * thread. Both sides deal only with a socket file and peers of the effective user. A flock on a
 * sibling ".lock" file is held from the check of the name until it is bound, so that copies
 * starting together take turns.
 */
#include "platform/ui/SingleInstance.h"

#include "platform/base/Directories.h"
#include "platform/base/Environment.h"
#include "platform/uicore/UserMessageTarget.h"

#include <QObject>

#include <asio.hpp>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using asio::local::stream_protocol;
using std::chrono::milliseconds;

// A request: the message id (4 bytes), wParam and lParam (8 bytes each); an
// answer: the result (8 bytes); all little-endian.
constexpr std::size_t kRequestSize = 20;
constexpr std::size_t kAnswerSize = 8;
using RequestBytes = std::array<unsigned char, kRequestSize>;
using AnswerBytes = std::array<unsigned char, kAnswerSize>;

// A decoded request; lParam is signed and goes on the wire as the bits of its unsigned cast.
struct Request
{
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Writes the low bytes of value, lowest first: 0x0102 with bytes 4 gives 02 01 00 00.
void PutLittleEndian(unsigned char* out, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The inverse of PutLittleEndian: 02 01 00 00 read with bytes 4 gives 0x0102.
std::uint64_t GetLittleEndian(const unsigned char* in, std::size_t bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

// Offsets 0, 4 and 12 lay message, wParam and lParam end to end, filling the 20 bytes exactly.
RequestBytes EncodeRequest(const Request& request)
{
    RequestBytes bytes{};
    PutLittleEndian(bytes.data(), request.message, 4);
    PutLittleEndian(bytes.data() + 4, request.wParam, 8);
    PutLittleEndian(bytes.data() + 12, static_cast<std::uint64_t>(request.lParam), 8);
    return bytes;
}

Request DecodeRequest(const RequestBytes& bytes)
{
    Request request;
    request.message = static_cast<UINT>(GetLittleEndian(bytes.data(), 4));
    request.wParam = static_cast<WPARAM>(GetLittleEndian(bytes.data() + 4, 8));
    request.lParam = static_cast<LPARAM>(GetLittleEndian(bytes.data() + 12, 8));
    return request;
}

AnswerBytes EncodeAnswer(LRESULT result)
{
    AnswerBytes bytes{};
    PutLittleEndian(bytes.data(), static_cast<std::uint64_t>(result), kAnswerSize);
    return bytes;
}

LRESULT DecodeAnswer(const AnswerBytes& bytes)
{
    return static_cast<LRESULT>(GetLittleEndian(bytes.data(), kAnswerSize));
}

// Each byte is xored into the running value, which is then multiplied by a fixed constant; equal
// inputs give equal hashes, so every copy started with the same display and settings arrives at
// the same socket name.
std::uint64_t Fnv1a(const CString& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Missing only on ENOENT; any other failure to look at the path counts as Foreign, so the path is
// neither used nor removed.
enum class PathState
{
    Missing,
    Ours,
    Foreign
};

// Only a socket of our own user is talked to or removed.
PathState CheckPath(const CString& path)
{
    struct stat st
    {
    };
    // lstat does not follow links, so a symbolic link at the path is Foreign even when it points
    // at a socket of ours.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? PathState::Missing : PathState::Foreign;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return PathState::Foreign;
    return PathState::Ours;
}

// One conversation with whoever listens on a path: each step must finish
// within the timeout, else the listener counts as absent.
class CProbe
{
public:
    CProbe(const CString& path, milliseconds timeout) : m_path(path), m_timeout(timeout) {}

    // Refuses any path that is not our own socket, then starts the connect and runs it under the
    // timeout; a connect cut off by the deadline leaves connected false.
    bool Connect()
    {
        if (CheckPath(m_path) != PathState::Ours)
            return false;
        bool connected = false;
        try {
            // Run lets every handler finish before Connect returns, so the local that the handler
            // captures by reference still exists when it is written.
            m_socket.async_connect(stream_protocol::endpoint(m_path),
                                   [&](const std::error_code& ec) { connected = !ec; });
        } catch (const std::exception&) {
            return false; // a path too long for a socket address
        }
        Run();
        return connected;
    }

    // Sends message with both parameters 0, then reads the 8-byte answer; result stays empty on
    // any error or when the deadline closes the socket. Each call gets a full timeout of its own.
    std::optional<LRESULT> Ask(UINT message)
    {
        std::optional<LRESULT> result;
        const RequestBytes request = EncodeRequest(Request{message, 0, 0});
        AnswerBytes answer{};
        asio::async_write(m_socket, asio::buffer(request), [&](const std::error_code& ec, std::size_t) {
            if (ec)
                return;
            asio::async_read(m_socket, asio::buffer(answer),
                             [&](const std::error_code& readError, std::size_t) {
                                 if (!readError)
                                     result = DecodeAnswer(answer);
                             });
        });
        Run();
        return result;
    }

private:
    // Runs the pending steps; at the deadline closes the socket so that they
    // end, and lets them finish before their buffers go.
    void Run()
    {
        // A context whose run ended is stopped and runs nothing more until restarted.
        m_io.restart();
        m_io.run_for(m_timeout);
        // Work still pending at the deadline is aborted by closing the socket; the unbounded run
        // then lets those handlers finish while the buffers of Ask are still in scope.
        if (!m_io.stopped()) {
            std::error_code ignored;
            m_socket.close(ignored);
            m_io.restart();
            m_io.run();
        }
    }

    CString m_path;
    milliseconds m_timeout;
    asio::io_context m_io;
    // Declared after m_io, so it is built after the context and destroyed before it.
    stream_protocol::socket m_socket{m_io};
};

// Only a listener that answers kQuestion with exactly kAnswer counts; one that stays silent,
// closes or answers anything else does not.
bool AnswersAsRunningCopy(const CString& path, milliseconds timeout)
{
    CProbe probe(path, timeout);
    return probe.Connect() && probe.Ask(CSingleInstance::kQuestion) == CSingleInstance::kAnswer;
}

// Serialises taking the socket's name between copies that start together.
class CNameLock
{
public:
    // O_NOFOLLOW refuses a link at the lock path. When open fails m_fd stays negative and no lock
    // is taken; the lock is waited for, and waiting again after EINTR.
    explicit CNameLock(const CString& path)
        : m_fd(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~CNameLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    CNameLock(const CNameLock&) = delete;
    CNameLock& operator=(const CNameLock&) = delete;

private:
    int m_fd;
};

} // namespace

// The listening side: an acceptor and its connections on an I/O thread of
// their own; each request is handed to the user-interface thread, which
// answers through the I/O thread again.
class CSingleInstance::Listener
{
public:
    // The context object belongs to the thread that builds the Listener; calls queued to it run in
    // that thread's event loop.
    explicit Listener(CUserMessageTarget& window) : m_window(window), m_uiContext(std::make_unique<QObject>())
    {
    }

    // Stopping and joining first means no I/O handler runs while the rest is torn down. Calls
    // queued for m_uiContext capture this, and destroying the object discards them.
    ~Listener()
    {
        m_io.stop();
        if (m_thread.joinable())
            m_thread.join();
        // Requests still queued for the user-interface thread go with it.
        m_uiContext.reset();
        std::error_code ignored;
        m_acceptor.close(ignored);
        // Remove the name only while it is still ours.
        struct stat st
        {
        };
        // The inode and device recorded at bind tell our socket from one that another copy bound
        // under the same name after removing ours.
        if (m_bound && ::lstat(m_path.c_str(), &st) == 0 && st.st_ino == m_inode && st.st_dev == m_device)
            ::unlink(m_path.c_str());
    }

    // The endpoint's constructor throws for a path too long for a socket address; open and bind
    // report through ec instead.
    bool Open(const CString& path, CString& error)
    {
        m_path = path;
        std::error_code ec;
        try {
            const stream_protocol::endpoint endpoint(path);
            m_acceptor.open(endpoint.protocol(), ec);
            if (!ec)
                m_acceptor.bind(endpoint, ec);
        } catch (const std::exception& e) {
            error = CString("cannot use ") + path + ": " + e.what();
            return false;
        }
        if (ec) {
            error = CString("cannot listen on ") + path + ": " + ec.message();
            return false;
        }
        // Set right after bind, so the destructor removes the name even when listen fails below.
        m_bound = true;
        struct stat st
        {
        };
        // The identity of the bound file, which the destructor checks before removing the name.
        if (::lstat(path.c_str(), &st) == 0) {
            m_inode = st.st_ino;
            m_device = st.st_dev;
        }
        ::chmod(path.c_str(), 0600);
        m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            error = CString("cannot listen on ") + path + ": " + ec.message();
            return false;
        }
        Accept();
        // Accept is queued before the thread starts, so run has work and does not return at once.
        m_thread = std::thread([this] { m_io.run(); });
        return true;
    }

private:
    // Shared by every handler of one connection; the buffers live here so that they last through
    // each asynchronous step, and dropping the last reference closes the socket.
    struct Connection
    {
        explicit Connection(asio::io_context& io) : socket(io) {}
        stream_protocol::socket socket;
        RequestBytes request{};
        AnswerBytes answer{};
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    // Each accepted connection queues the next Accept. operation_aborted means the acceptor was
    // closed, which ends the loop.
    void Accept()
    {
        auto connection = std::make_shared<Connection>(m_io);
        m_acceptor.async_accept(connection->socket, [this, connection](const std::error_code& ec) {
            if (ec == asio::error::operation_aborted)
                return;
            if (!ec) {
                // A peer of another user is not read from; its connection goes when this handler
                // ends.
                if (FromOwnUser(connection->socket))
                    Read(connection);
                Accept();
                return;
            }
            // Out of descriptors, for instance: try again a little later
            // rather than spin.
            m_retry.expires_after(std::chrono::milliseconds(100));
            m_retry.async_wait([this](const std::error_code& waitError) {
                if (!waitError)
                    Accept();
            });
        });
    }

    // SO_PEERCRED gives the credentials of the peer process; a failed query counts as a foreign
    // peer.
    static bool FromOwnUser(stream_protocol::socket& socket)
    {
        ucred credentials{};
        socklen_t length = sizeof credentials;
        return ::getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
               credentials.uid == ::geteuid();
    }

    // Reads exactly 20 bytes; an error or an early end of stream drops the connection. The decoded
    // request goes to the user-interface thread, and its result is posted back so that the socket
    // is only touched on the I/O thread.
    void Read(const ConnectionPtr& connection)
    {
        asio::async_read(connection->socket, asio::buffer(connection->request),
                         [this, connection](const std::error_code& ec, std::size_t) {
                             if (ec)
                                 return;
                             const Request request = DecodeRequest(connection->request);
                             QMetaObject::invokeMethod(
                                 m_uiContext.get(),
                                 [this, connection, request] {
                                     const LRESULT result = Deliver(request);
                                     asio::post(m_io,
                                                [this, connection, result] { Write(connection, result); });
                                 },
                                 Qt::QueuedConnection);
                         });
    }

    // Reading again after each answer lets one connection carry several requests, as
    // BringRunningCopyToFront sends two over one probe.
    void Write(const ConnectionPtr& connection, LRESULT result)
    {
        connection->answer = EncodeAnswer(result);
        asio::async_write(connection->socket, asio::buffer(connection->answer),
                          [this, connection](const std::error_code& ec, std::size_t) {
                              if (!ec)
                                  Read(connection);
                          });
    }

    // On the user-interface thread.
    LRESULT Deliver(const Request& request)
    {
        // kQuestion is sent, so the window's result goes back; kBringToFront is posted and
        // answered 0 at once, so the asking copy does not wait for the window.
        switch (request.message) {
        case kQuestion:
            return m_window.SendUserMessage(kQuestion, request.wParam, request.lParam);
        case kBringToFront:
            m_window.PostUserMessage(kBringToFront, request.wParam, request.lParam);
            return 0;
        default:
            return 0;
        }
    }

    CUserMessageTarget& m_window;
    // Declared first among the asio objects, destroyed after them.
    asio::io_context m_io;
    stream_protocol::acceptor m_acceptor{m_io};
    asio::steady_timer m_retry{m_io};
    std::unique_ptr<QObject> m_uiContext;
    std::thread m_thread;
    CString m_path;
    bool m_bound = false;
    ino_t m_inode = 0;
    dev_t m_device = 0;
};

CSingleInstance::CSingleInstance(CString socketPath, milliseconds timeout)
    : m_strPath(std::move(socketPath)), m_timeout(timeout)
{
}

CSingleInstance::~CSingleInstance() = default;

// Falls back to /tmp when XDG_RUNTIME_DIR is unset or not a directory.
CString CSingleInstance::DefaultSocketPath()
{
    CString folder = GetEnvironment("XDG_RUNTIME_DIR");
    struct stat st
    {
    };
    if (folder.IsEmpty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        folder = "/tmp";

    // The program asks for xcb unless told otherwise, so the X display is
    // what names the desktop; other platforms are named by themselves.
    CString platform = GetEnvironment("QT_QPA_PLATFORM");
    if (platform.IsEmpty())
        platform = "xcb";
    CString display;
    // Prefix tests, so a platform name carrying options, as in "xcb:...", still picks DISPLAY.
    if (platform.Left(3) == "xcb")
        display = GetEnvironment("DISPLAY");
    else if (platform.Left(7) == "wayland")
        display = GetEnvironment("WAYLAND_DISPLAY");

    CString settings = GetSettingsDirectory();
    // Trailing slashes are dropped, so "a/b/" and "a/b" give the same name; a lone "/" is kept.
    while (settings.GetLength() > 1 && settings.Right(1) == "/")
        settings = settings.Left(settings.GetLength() - 1);

    // The newlines keep the three fields apart in the hashed text. The hash is printed as 16 hex
    // digits, zero-padded.
    const std::uint64_t hash = Fnv1a(platform + "\n" + display + "\n" + settings);
    return StringFormat("%s/tandemwisp-%u-%016llx.sock", folder.c_str(), static_cast<unsigned>(::geteuid()),
                        static_cast<unsigned long long>(hash));
}

bool CSingleInstance::BringRunningCopyToFront()
{
    CProbe probe(m_strPath, m_timeout);
    if (!probe.Connect() || probe.Ask(kQuestion) != kAnswer)
        return false;
    // Its answer is ignored: the kAnswer already received decides the result.
    probe.Ask(kBringToFront);
    return true;
}

bool CSingleInstance::Listen(CUserMessageTarget& window)
{
    // A listener of this object is stopped first, so its own socket is removed rather than found
    // as Ours and probed.
    Stop();
    m_strError.Empty();
    // Held until Listen returns, covering the check, the removal of a stale name and the bind.
    CNameLock lock(m_strPath);
    switch (CheckPath(m_strPath)) {
    case PathState::Foreign:
        m_strError = m_strPath + " is not a socket of this user";
        return false;
    case PathState::Ours:
        if (AnswersAsRunningCopy(m_strPath, m_timeout)) {
            m_strError = "another copy already answers on " + m_strPath;
            return false;
        }
        // Left by a copy that was killed, or held by one that no longer answers.
        ::unlink(m_strPath.c_str());
        break;
    case PathState::Missing:
        break;
    }
    auto listener = std::make_unique<Listener>(window);
    // A failed listener is destroyed here; when it got as far as binding, its destructor removes
    // the name again.
    if (!listener->Open(m_strPath, m_strError))
        return false;
    m_listener = std::move(listener);
    return true;
}

bool CSingleInstance::IsListening() const
{
    return m_listener != nullptr;
}

void CSingleInstance::Stop()
{
    // The Listener's destructor joins the I/O thread, closes the acceptor and removes the name
    // while it is still ours.
    m_listener.reset();
}
