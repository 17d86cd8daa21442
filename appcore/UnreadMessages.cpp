#include "appcore/UnreadMessages.h"

#include "appcore/ReceivedList.h"
#include "core/ProgramDirectory.h"
#include "core/WSPMessageData.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFirstLine = "tandemwisp unread 1\n";
// The list holds at most kMaxBytes of messages; a file much larger than that
// is not ours to read whole.
constexpr std::size_t kMaxFileBytes = 2 * CReceivedList::kMaxBytes;

void AddField(std::string& out, const char* name, const std::string& value)
{
    out += name;
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
}

std::string Flag(bool value)
{
    return value ? "1" : "0";
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the fields of the file one by one: a name, then its bytes.
class CFieldReader
{
public:
    explicit CFieldReader(const std::string& data) : m_data(data) {}
    // False at the end of the data or where it is damaged.
    bool Next(std::string& name, std::string& value)
    {
        const std::size_t space = m_data.find(' ', m_at);
        const std::size_t lineEnd = m_data.find('\n', m_at);
        if (space == std::string::npos || lineEnd == std::string::npos || space > lineEnd)
            return false;
        name = m_data.substr(m_at, space - m_at);
        const std::string digits = m_data.substr(space + 1, lineEnd - space - 1);
        if (digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const std::size_t length = std::stoull(digits);
        const std::size_t start = lineEnd + 1;
        if (length > m_data.size() - start || m_data.size() - start - length < 1 ||
            m_data[start + length] != '\n')
            return false;
        value = m_data.substr(start, length);
        m_at = start + length + 1;
        return true;
    }
    void Skip(std::size_t bytes) { m_at = bytes; }

private:
    const std::string& m_data;
    std::size_t m_at = 0;
};

} // namespace

CString CUnreadMessages::GetPath()
{
    return GetProgramDirectory() + "/Unread.wsd";
}

bool CUnreadMessages::Keep(const CReceivedList& list)
{
    const CString path = GetPath();
    if (list.IsEmpty())
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;

    std::string out = kFirstLine;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CWSPMessageData& m = *list.GetAt(i);
        const CReceivedList::Arrival arrival = list.GetArrival(i);
        AddField(out, "source", m.GetSourceIP());
        AddField(out, "id", m.GetMessageId());
        AddField(out, "title", m.GetTitle());
        AddField(out, "text", m.GetText());
        AddField(out, "user", m.GetUserName());
        AddField(out, "computer", m.GetComputerName());
        AddField(out, "ip", m.GetSenderIP());
        AddField(out, "tb", m.GetTB());
        AddField(out, "tf", m.GetTF());
        AddField(out, "xb", m.GetXB());
        AddField(out, "xf", m.GetXF());
        AddField(out, "time", m.GetTime());
        AddField(out, "header", m.GetHeader());
        if (m.IsLocked() || !m.GetPassword().IsEmpty()) {
            AddField(out, "password", m.GetPassword());
            AddField(out, "locked", Flag(m.IsLocked() != FALSE));
        }
        AddField(out, "known", Flag(arrival.known));
        AddField(out, "confirmed", Flag(arrival.confirmed));
        if (m.HasFiles())
            AddField(out, "arrived", std::to_string(m.GetIndex()));
        if (!m.GetFileFolder().IsEmpty())
            AddField(out, "folder", m.GetFileFolder());
        const CStringList& files = m.GetFileNames();
        for (int f = 0; f < files.GetCount(); ++f)
            AddField(out, "file", files.GetAt(f));
        AddField(out, "end", "");
    }

    const CString temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, out) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int folder = ::open(GetProgramDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

int CUnreadMessages::Restore(CReceivedList& list)
{
    std::ifstream file(GetPath().c_str(), std::ios::binary | std::ios::ate);
    if (!file)
        return 0;
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes)
        return 0;
    std::string data(static_cast<std::size_t>(size), '\0');
    file.seekg(0);
    file.read(data.data(), size);
    data.resize(static_cast<std::size_t>(file.gcount()));
    if (data.compare(0, std::string(kFirstLine).size(), kFirstLine) != 0)
        return 0;

    CFieldReader reader(data);
    reader.Skip(std::string(kFirstLine).size());
    int restored = 0;
    auto message = std::make_unique<CWSPMessageData>();
    CReceivedList::Arrival arrival;
    CString source;
    CString password;
    bool hasPassword = false;
    bool locked = false;
    std::string name;
    std::string value;
    while (reader.Next(name, value)) {
        const CString text(value);
        if (name == "end") {
            if (hasPassword) {
                message->SetPassword(password);
                if (!locked)
                    message->ClearLocked();
            }
            message->SetSourceIP(source);
            if (list.Append(std::move(message), source, arrival))
                ++restored;
            message = std::make_unique<CWSPMessageData>();
            arrival = {};
            source.Empty();
            password.Empty();
            hasPassword = false;
            locked = false;
        } else if (name == "source") {
            source = text;
        } else if (name == "id") {
            message->SetPacketId(text);
        } else if (name == "title") {
            message->SetTitle(text);
        } else if (name == "text") {
            message->SetText(text);
        } else if (name == "user") {
            message->SetUserName(text);
        } else if (name == "computer") {
            message->SetComputerName(text);
        } else if (name == "ip") {
            message->SetIp(text);
        } else if (name == "tb") {
            message->SetTB(text);
        } else if (name == "tf") {
            message->SetTF(text);
        } else if (name == "xb") {
            message->SetXB(text);
        } else if (name == "xf") {
            message->SetXF(text);
        } else if (name == "time") {
            message->SetTime(text);
        } else if (name == "header") {
            message->SetHeader(text);
        } else if (name == "password") {
            password = text;
            hasPassword = true;
        } else if (name == "locked") {
            locked = value == "1";
        } else if (name == "known") {
            arrival.known = value == "1";
        } else if (name == "confirmed") {
            arrival.confirmed = value == "1";
        } else if (name == "arrived") {
            // Its reception ended with the program that received it.
            message->SetHasFiles(TRUE);
            message->SetState(CWSPMessageData::kFilesEnded);
            message->SetIndex(value.size() <= 9 && !value.empty() &&
                                      value.find_first_not_of("0123456789") == std::string::npos
                                  ? std::stoi(value)
                                  : 0);
        } else if (name == "folder") {
            message->SetFileFolder(text);
        } else if (name == "file") {
            CStringList one;
            one.AddTail(text);
            message->CopyFileNames(one);
        }
    }
    return restored;
}
