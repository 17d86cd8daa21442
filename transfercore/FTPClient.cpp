#include "transfercore/FTPClient.h"

#include "core/FileExceptionText.h"
#include "platform/base/FileException.h"
#include "platform/net/NetError.h"
#include "transfercore/DownloadFileName.h"
#include "transfercore/FileTransferProtocol.h"
#include "transfercore/TransferMessages.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Progress is posted at most this often, and at the end of each file.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);
// The largest read one data event carries: large reads keep the receiver
// up with the sender (fewer reads and writes per file); the stream is read
// the same whatever the size.
constexpr int kReadSize = 1024 * 1024;

// What the receptions of this program share: the names they picked and
// have not yet given to their files.
struct SharedReceptions
{
    std::mutex lock;
    std::set<std::string> namesInUse; // full paths
};

SharedReceptions& Shared()
{
    static SharedReceptions shared;
    return shared;
}

// Numbers the temporary names of this process's receptions.
std::atomic<unsigned> g_partCount{0};

// The free bytes and inodes of folder's file system and its size in each;
// -1 each when they cannot be told.
CFTPClient::DiskSpace FileSystemSpace(const CString& folder)
{
    struct statvfs fs
    {
    };
    if (::statvfs(folder.c_str(), &fs) != 0 || fs.f_frsize == 0)
        return {};
    const auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    const auto bytes = [&](unsigned long long blocks) {
        return static_cast<std::int64_t>(blocks > limit / fs.f_frsize ? limit : blocks * fs.f_frsize);
    };
    const auto count = [&](unsigned long long n) { return static_cast<std::int64_t>(std::min(n, limit)); };
    return {bytes(fs.f_bavail), bytes(fs.f_blocks), count(fs.f_favail), count(fs.f_files)};
}

// Under the shared lock: whether a file of path is there (a link counts,
// whatever it points to) or another reception picked the name.
bool IsTaken(const std::string& path)
{
    struct stat st
    {
    };
    return Shared().namesInUse.count(path) > 0 || ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// The longest name, in bytes, that the file system of folder takes.
std::size_t MaxNameBytes(const CString& folder)
{
    const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? std::min(static_cast<std::size_t>(most), kMaxFileNameBytes) : kMaxFileNameBytes;
}

// Under the shared lock: a free numbered name of name in folder, in a few
// look-ups however many copies there are (doubling the number, then halving
// the gap): the number after a taken one, so with 1 to n taken it is n + 1,
// as counting up one by one would give. A name too long for the folder is
// shortened, so that only files there take numbers. Empty when the numbers
// run out.
CString FreeNumberedName(const CString& folder, const CString& name)
{
    const std::size_t maxBytes = MaxNameBytes(folder);
    const auto taken = [&](int number) {
        return IsTaken(GetDownloadPath(folder, NumberedFileName(name, number, maxBytes)));
    };
    if (!taken(1))
        return NumberedFileName(name, 1, maxBytes);
    int low = 1; // taken
    int high = 2;
    while (taken(high)) {
        if (high > std::numeric_limits<int>::max() / 2)
            return {};
        low = high;
        high *= 2;
    }
    // low is taken and high is free: halving keeps it so until they meet.
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (taken(middle) ? low : high) = middle;
    }
    return NumberedFileName(name, high, maxBytes);
}

bool IsPartName(const char* name)
{
    const std::string_view prefix(CFTPClient::kPartPrefix);
    return std::string_view(name).substr(0, prefix.size()) == prefix;
}

// Locks the temporary file just made, which tells it from a leftover while
// its reception runs; false when a copy starting meanwhile took it for a
// leftover (that copy holds the lock, or removed the file already): the
// file is then that copy's to remove. A file system without locks keeps the
// file unlocked.
bool LockAsWritten(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat st
    {
    };
    return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}

// Renames from to to unless to is there; errno tells why not.
bool RenameNew(const CString& from, const CString& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a new link fails as well when the
    // name is taken.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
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
    // A file left open by a stop or an end that failed to name it.
    if (!m_partPath.IsEmpty())
        DiscardFile();
    ReleaseSpace();
}

void CFTPClient::RemoveLeftovers(const CString& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    // readdir is unsafe only on a stream shared between threads; this one is
    // the function's own.
    while (const dirent* entry = ::readdir(dir)) { // NOLINT(concurrency-mt-unsafe)
        if (!IsPartName(entry->d_name))
            continue;
        // A reception holds a lock on its file from its making until it has
        // its name, whichever copy of the program it runs in: a file nobody
        // holds was left by a copy that ended (a crash, a power cut), whatever
        // process has its number now.
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

void CFTPClient::Connect(const CString& senderAddress, const CString& downloadFolder,
                         const CString& localHost)
{
    {
        std::lock_guard lock(m_lock);
        m_folder = downloadFolder;
        m_sender = senderAddress;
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
        m_connected = std::chrono::steady_clock::now();
        auto windowEnd = m_connected + m_idleTimeout;
        while (!m_closing && !m_stopped && !m_ended) {
            const auto now = std::chrono::steady_clock::now();
            const auto scheduleEnd = ScheduleEnd();
            if (now >= windowEnd && m_windowEmpty) {
                const auto seconds = std::chrono::ceil<std::chrono::seconds>(m_idleTimeout).count();
                failed = EndWithFailure(StringFormat(
                    "Nothing arrived from the sender for %lld second%s: the reception was given up",
                    static_cast<long long>(seconds), seconds == 1 ? "" : "s"));
            } else if (now >= scheduleEnd) {
                failed = EndWithFailure(StringFormat(
                    "Less than %lld KB a second arrived from the sender: the reception was given up",
                    static_cast<long long>(m_minRate / 1024)));
            } else if (now >= windowEnd) {
                windowEnd += m_idleTimeout;
                m_windowEmpty = true;
            } else {
                m_wake.wait_until(lock, std::min(windowEnd, scheduleEnd));
            }
        }
    }
    // Dropping the connection waits for the network thread, which may be
    // waiting for the lock: never with it held.
    if (failed)
        m_net.Disconnect();
}

std::chrono::steady_clock::time_point CFTPClient::ScheduleEnd() const
{
    // Bytes of the files earn time at the minimum rate, and every file
    // after the first the pause a real sender makes; a header alone earns
    // nothing more, so the whole stream gets no more time than its
    // announced size and count allow.
    const auto earned = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(m_received) / static_cast<double>(m_minRate)));
    return m_connected + m_idleTimeout + earned + std::max(0, m_filesBegun - 1) * m_filePause;
}

void CFTPClient::StopReceiving()
{
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
        // What arrived stays: a file cut short under a name that says so.
        if (!m_partPath.IsEmpty() && !FinishFile(m_fileReceived >= m_fileSize))
            DiscardFile();
        ReleaseSpace();
    }
    m_wake.notify_all();
}

int CFTPClient::OnData(const char* data, std::size_t length)
{
    std::lock_guard lock(m_lock);
    if (m_stopped || m_ended)
        return 0;
    m_windowEmpty = m_windowEmpty && length == 0;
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
    DropUnfinishedFile();
    CloseFile();
    const std::string_view partPrefix(kPartPrefix);
    if (!IsBareFileName(header.name) ||
        std::string_view(header.name).substr(0, partPrefix.size()) == partPrefix) {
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
    if (!ReserveSpace() || !AdmitFile() || !BeginFile(header.name))
        return false;
    ++m_filesBegun;
    m_fileSize = header.fileSize;
    m_fileReceived = 0;
    return true;
}

bool CFTPClient::ReserveSpace()
{
    // The rest of the stream as announced must fit in the folder, beside the
    // reserves and the rest of what other receptions announced.
    const DiskSpace space = m_diskSpace ? m_diskSpace(m_folder) : FileSystemSpace(m_folder);
    m_failure = CReceptionQuota::Shared().Reserve(m_hold, m_totalSize - m_received,
                                                  m_fileCount - m_filesBegun, space);
    return m_failure.IsEmpty();
}

void CFTPClient::ReleaseSpace()
{
    CReceptionQuota::Shared().Release(m_hold);
}

bool CFTPClient::AdmitFile()
{
    if (CReceptionQuota::Shared().TakeFile(m_sender))
        return true;
    m_failure = StringFormat(
        "The sender's address brought in %d files within %lld minutes: no more are taken "
        "from it for now",
        CReceptionQuota::kFilesPerAddress, static_cast<long long>(CReceptionQuota::kFileSpan.count()));
    return false;
}

bool CFTPClient::BeginFile(const CString& name)
{
    // The file is written under a temporary name, never through a link, and
    // takes its own name, the first free numbered one, when it ends.
    CString stored;
    {
        SharedReceptions& shared = Shared();
        std::lock_guard lock(shared.lock);
        stored = FreeNumberedName(m_folder, VisibleFileName(name));
        if (stored.IsEmpty()) {
            m_failure = "The download folder holds too many files named " + name;
            return false;
        }
        shared.namesInUse.insert(GetDownloadPath(m_folder, stored));
    }
    CString part;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        part = GetDownloadPath(m_folder, StringFormat("%s%ld-%u", kPartPrefix, static_cast<long>(::getpid()),
                                                      g_partCount.fetch_add(1)));
        fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
        if (fd >= 0 && !LockAsWritten(fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        m_failure = FileErrorText(errno, part);
        std::lock_guard lock(Shared().lock);
        Shared().namesInUse.erase(GetDownloadPath(m_folder, stored));
        return false;
    }
    m_fd = fd;
    m_partPath = part;
    m_fileName = stored;
    m_names.AddTail(stored);
    return true;
}

bool CFTPClient::FinishFile(bool whole)
{
    SharedReceptions& shared = Shared();
    std::lock_guard lock(shared.lock);
    shared.namesInUse.erase(GetDownloadPath(m_folder, m_fileName));
    const auto takeName = [this](const CString& stored) {
        if (!m_names.IsEmpty() && m_names.GetTail() == m_fileName)
            m_names.RemoveTail();
        m_names.AddTail(stored);
        m_fileName = stored;
    };
    // A file cut short never takes the name of the whole one.
    const CString base = whole ? m_fileName : PartialFileName(m_fileName, MaxNameBytes(m_folder));
    if (!whole)
        takeName(base);
    CString path = GetDownloadPath(m_folder, m_fileName);
    // Someone else may have made a file of the name meanwhile: the next free
    // one is taken then. The file keeps its lock until it has its name, so
    // that no copy starting meanwhile takes it for a leftover.
    while (!RenameNew(m_partPath, path)) {
        if (errno != EEXIST) {
            m_failure = FileErrorText(errno, path);
            return false;
        }
        const CString stored = FreeNumberedName(m_folder, base);
        if (stored.IsEmpty()) {
            m_failure = "The download folder holds too many files named " + base;
            return false;
        }
        takeName(stored);
        path = GetDownloadPath(m_folder, stored);
    }
    m_partPath.clear();
    const int fd = std::exchange(m_fd, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
        // A write the file system reports only now: the file is not whole.
        m_failure = FileErrorText(errno, path);
        ::unlink(path.c_str());
        if (!m_names.IsEmpty() && m_names.GetTail() == m_fileName)
            m_names.RemoveTail();
        return false;
    }
    return true;
}

void CFTPClient::DiscardFile()
{
    CloseFile();
    if (m_partPath.IsEmpty())
        return;
    ::unlink(m_partPath.c_str());
    m_partPath.clear();
    {
        std::lock_guard lock(Shared().lock);
        Shared().namesInUse.erase(GetDownloadPath(m_folder, m_fileName));
    }
    if (!m_names.IsEmpty() && m_names.GetTail() == m_fileName)
        m_names.RemoveTail();
}

bool CFTPClient::OnFileData(const char* data, std::size_t length)
{
    // Only bytes on disk are counted, so a file whose write failed never
    // counts as whole.
    std::int64_t written = 0;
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
        written += static_cast<std::int64_t>(n);
        m_received += static_cast<std::int64_t>(n);
        m_fileReceived += static_cast<std::int64_t>(n);
    }
    // What is on disk no longer needs to be held free.
    CReceptionQuota::Shared().Written(m_hold, written);
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastProgress >= kProgressInterval) {
        m_lastProgress = now;
        PostProgress();
    }
    return true;
}

bool CFTPClient::OnFileEnd()
{
    if (!FinishFile(true)) {
        DiscardFile();
        return false;
    }
    PostProgress();
    return true;
}

void CFTPClient::OnTransferEnd()
{
    m_ended = true;
    ReleaseSpace();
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
    ReleaseSpace();
    if (m_owner)
        m_owner->PostUserMessage(
            MakeUserMessage(WM_FILE_RECEIVE_FAILED, CFileReceiveFailure{m_messageId, text}));
    return true;
}

void CFTPClient::DropUnfinishedFile()
{
    if (m_partPath.IsEmpty())
        return;
    if (m_fileReceived < m_fileSize || !FinishFile(true))
        DiscardFile();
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
