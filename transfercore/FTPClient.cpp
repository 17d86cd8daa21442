#include "transfercore/FTPClient.h"

#include "core/FileExceptionText.h"
#include "platform/base/FileException.h"
#include "platform/net/NetError.h"
#include "transfercore/DownloadFileName.h"
#include "transfercore/FileTransferProtocol.h"
#include "transfercore/TransferMessages.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

// Progress is posted at most this often, and at the end of each file.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
// The largest read one data event carries: large reads keep the receiver
// up with the sender (fewer reads and writes per file); the stream is read
// the same whatever the size.
constexpr int kReadSize = 1024 * 1024;

// A received file is stored as "name (2).ext" and so on when its name is
// taken; past this number the file is refused.
constexpr int kMaxNumberedNames = 1000;

// The bytes free to us in folder; -1 when it cannot be told.
std::int64_t FreeBytes(const CString& folder)
{
    struct statvfs fs
    {
    };
    if (::statvfs(folder.c_str(), &fs) != 0 || fs.f_frsize == 0)
        return -1;
    const auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    const unsigned long long blocks = fs.f_bavail;
    return static_cast<std::int64_t>(blocks > limit / fs.f_frsize ? limit : blocks * fs.f_frsize);
}

// A name as it may be shown: control characters become "?".
CString Printable(CString name)
{
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return name;
}

CString FileErrorText(int osError, const CString& path)
{
    const char* text = GetFileExceptionText(CFileException::OsErrorToCause(osError, path));
    return text ? text : GetFileExceptionText(CFileException::genericException);
}

} // namespace

CFTPClient::CFTPClient(CMessageTarget* owner, const CString& messageId)
    : m_owner(owner), m_messageId(messageId), m_net(this)
{
    m_net.SetActive(true);
    m_net.SetRemotePort(kFileTransferPort);
    m_net.SetKeepAlive(false);
    m_net.SetInBufferSize(kReadSize);
    m_net.SetOutBufferSize(2048);
}

CFTPClient::~CFTPClient()
{
    // Ends a connect in progress too; no event runs once this returns.
    m_net.SetActive(false);
    {
        std::lock_guard lock(m_lock);
        m_closing = true;
    }
    m_wake.notify_all();
    if (m_connector.joinable())
        m_connector.join();
    std::lock_guard lock(m_lock);
    // A reception that neither ended nor was stopped leaves no file cut short.
    if (!m_stopped && !m_ended)
        DropUnfinishedFile();
    CloseFile();
}

void CFTPClient::Connect(const CString& senderAddress, const CString& downloadFolder,
                         const CString& localHost)
{
    {
        std::lock_guard lock(m_lock);
        m_folder = downloadFolder;
    }
    m_net.SetTimeout(m_connectTimeout);
    m_net.SetRemoteHost(senderAddress.c_str());
    m_net.SetLocalHost(localHost.c_str());
    // Connecting waits for the peer, so it never runs on the window's thread.
    m_connector = std::thread([this] {
        const int result = m_net.Connect();
        const WORD port = result == 0 ? m_net.GetLocalPort() : 0;
        if (m_owner)
            m_owner->PostUserMessage(
                MakeUserMessage(WM_FILE_RECEIVE_CONNECTED, m_messageId, static_cast<WPARAM>(result), port));
        if (result == 0)
            WatchForIdle();
    });
}

void CFTPClient::WatchForIdle()
{
    bool failed = false;
    {
        std::unique_lock lock(m_lock);
        m_lastData = std::chrono::steady_clock::now();
        while (!m_closing && !m_stopped && !m_ended) {
            const auto deadline = m_lastData + m_idleTimeout;
            if (std::chrono::steady_clock::now() < deadline) {
                m_wake.wait_until(lock, deadline);
                continue;
            }
            const auto seconds = std::chrono::ceil<std::chrono::seconds>(m_idleTimeout).count();
            failed = EndWithFailure(StringFormat("Nothing arrived from the sender for %lld second%s: the "
                                                 "reception was given up",
                                                 static_cast<long long>(seconds), seconds == 1 ? "" : "s"));
        }
    }
    // Dropping the connection waits for the network thread, which may be
    // waiting for the lock: never with it held.
    if (failed)
        m_net.Disconnect();
}

void CFTPClient::StopReceiving()
{
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
        CloseFile();
    }
    m_wake.notify_all();
}

int CFTPClient::OnData(const char* data, std::size_t length)
{
    std::lock_guard lock(m_lock);
    if (m_stopped || m_ended)
        return 0;
    m_lastData = std::chrono::steady_clock::now();
    if (!m_reader.Feed(data, length) && !m_ended)
        Fail(m_failure.IsEmpty() ? m_reader.GetError() : m_failure);
    return 0;
}

int CFTPClient::OnDisconnected(int, const char*)
{
    std::lock_guard lock(m_lock);
    if (!m_stopped && !m_reader.IsDone())
        Fail("Disconnected");
    return 0;
}

int CFTPClient::OnError(int code, const char* description)
{
    // A reset connection ends like any other disconnection.
    if (code == kNetErrConnectionReset)
        return 0;
    std::lock_guard lock(m_lock);
    if (!m_stopped && !m_reader.IsDone())
        Fail(StringFormat("Client Error[%d] %s ", code, description ? description : ""));
    return 0;
}

bool CFTPClient::OnFileBegin(const CFileHeader& header)
{
    CloseFile();
    if (!IsBareFileName(header.name)) {
        m_failure = "The sender announced a file name that cannot be stored: " + Printable(header.name);
        return false;
    }
    // The first header announces the whole stream: the files that follow stay
    // within its count and total size, as a sender's do (every header of a
    // transfer repeats them). Otherwise a sender could announce a little,
    // pass the check of the free space below, and then send without end.
    if (m_filesBegun == 0) {
        m_fileCount = header.fileCount;
        m_totalSize = header.totalSize;
        if (m_fileCount > kMaxFiles) {
            m_failure = StringFormat("The sender announced %d files: at most %d are taken at once",
                                     m_fileCount, kMaxFiles);
            return false;
        }
    } else if (m_filesBegun >= m_fileCount) {
        m_failure = StringFormat("The sender sent more files than the %d it announced", m_fileCount);
        return false;
    }
    if (header.fileSize > m_totalSize - m_received) {
        m_failure = StringFormat("The sender sent more bytes than the %lld it announced",
                                 static_cast<long long>(m_totalSize));
        return false;
    }
    // The rest of the stream as announced must fit in the folder.
    const std::int64_t needed = m_totalSize - m_received;
    const std::int64_t free = FreeBytes(m_folder);
    if (free >= 0 && needed > free) {
        m_failure = StringFormat("There is not enough free space in the download folder: the sender "
                                 "announced %lld bytes and %lld are free",
                                 static_cast<long long>(needed), static_cast<long long>(free));
        return false;
    }
    // Never over a file that is there, and never through a link: the file is
    // created new inside the folder, under the first free numbered name.
    CString stored;
    int fd = -1;
    for (int number = 1; fd < 0 && number <= kMaxNumberedNames; ++number) {
        stored = NumberedFileName(header.name, number);
        const CString path = GetDownloadPath(m_folder, stored);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST) {
            m_failure = FileErrorText(errno, path);
            return false;
        }
    }
    if (fd < 0) {
        m_failure = "The download folder holds too many files named " + header.name;
        return false;
    }
    m_fd = fd;
    m_fileName = stored;
    m_names.AddTail(stored);
    ++m_filesBegun;
    m_fileSize = header.fileSize;
    m_fileReceived = 0;
    return true;
}

bool CFTPClient::OnFileData(const char* data, std::size_t length)
{
    // Only bytes on disk are counted, so a file whose write failed never
    // counts as whole.
    while (length > 0) {
        const ssize_t n = ::write(m_fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_failure = FileErrorText(errno, GetDownloadPath(m_folder, m_fileName));
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
        m_received += static_cast<std::int64_t>(n);
        m_fileReceived += static_cast<std::int64_t>(n);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastProgress >= kProgressInterval) {
        m_lastProgress = now;
        PostProgress();
    }
    return true;
}

bool CFTPClient::OnFileEnd()
{
    const int fd = m_fd;
    m_fd = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
        m_failure = FileErrorText(errno, GetDownloadPath(m_folder, m_fileName));
        return false;
    }
    PostProgress();
    return true;
}

void CFTPClient::OnTransferEnd()
{
    m_ended = true;
    m_wake.notify_all();
    if (m_owner)
        m_owner->PostUserMessage(MakeUserMessage(WM_FILE_RECEIVE_COMPLETE, m_messageId));
}

void CFTPClient::Fail(const CString& text)
{
    if (EndWithFailure(text))
        m_net.Disconnect();
}

bool CFTPClient::EndWithFailure(const CString& text)
{
    if (m_ended || m_stopped)
        return false;
    m_ended = true;
    m_wake.notify_all();
    DropUnfinishedFile();
    CloseFile();
    if (m_owner)
        m_owner->PostUserMessage(
            MakeUserMessage(WM_FILE_RECEIVE_FAILED, CFileReceiveFailure{m_messageId, text}));
    return true;
}

void CFTPClient::DropUnfinishedFile()
{
    if (m_fd < 0 || m_fileReceived >= m_fileSize)
        return;
    CloseFile();
    const CString path = GetDownloadPath(m_folder, m_fileName);
    if (!path.IsEmpty())
        ::unlink(path.c_str());
    if (!m_names.IsEmpty() && m_names.GetTail() == m_fileName)
        m_names.RemoveTail();
}

void CFTPClient::CloseFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CFTPClient::PostProgress()
{
    if (m_owner)
        m_owner->PostUserMessage(MakeUserMessage(WM_FILE_RECEIVE_PROGRESS, m_messageId,
                                                 static_cast<WPARAM>(m_received),
                                                 static_cast<LPARAM>(m_fileReceived)));
}

CString CFTPClient::GetFileName() const
{
    std::lock_guard lock(m_lock);
    return m_fileName;
}

int CFTPClient::GetFilesBegun() const
{
    std::lock_guard lock(m_lock);
    return m_filesBegun;
}

int CFTPClient::GetFileCount() const
{
    std::lock_guard lock(m_lock);
    return m_fileCount;
}

std::int64_t CFTPClient::GetTotalSize() const
{
    std::lock_guard lock(m_lock);
    return m_totalSize;
}

std::int64_t CFTPClient::GetBytesReceived() const
{
    std::lock_guard lock(m_lock);
    return m_received;
}

std::int64_t CFTPClient::GetCurrentFileSize() const
{
    std::lock_guard lock(m_lock);
    return m_fileSize;
}

std::int64_t CFTPClient::GetCurrentFileReceived() const
{
    std::lock_guard lock(m_lock);
    return m_fileReceived;
}

CStringList CFTPClient::GetNameList() const
{
    std::lock_guard lock(m_lock);
    return m_names;
}

CString CFTPClient::GetFolder() const
{
    std::lock_guard lock(m_lock);
    return m_folder;
}

bool CFTPClient::IsDone() const
{
    std::lock_guard lock(m_lock);
    return m_reader.IsDone();
}
