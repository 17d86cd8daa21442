#include "platform/base/IniFile.h"

#include "platform/base/Directories.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <sstream>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "[name]" with optional blanks: the section's name, else empty.
bool ParseSection(const CString& line, CString& name)
{
    // Most lines are entries: look at the first character before copying.
    const auto first = std::find_if(line.begin(), line.end(), [](char c) { return c != ' ' && c != '\t'; });
    if (first == line.end() || *first != '[')
        return false;
    CString trimmed = line;
    trimmed.Trim();
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return false;
    name = trimmed.Mid(1, trimmed.GetLength() - 2);
    name.Trim();
    return true;
}

// "key=value": the trimmed key and value; comment lines are not entries.
bool ParseEntry(const CString& line, CString& key, CString& value)
{
    CString trimmed = line;
    trimmed.TrimLeft();
    if (trimmed.IsEmpty() || trimmed[0] == ';' || trimmed[0] == '#')
        return false;
    const int eq = trimmed.Find('=');
    if (eq <= 0)
        return false;
    key = trimmed.Left(eq);
    key.Trim();
    value = trimmed.Mid(eq + 1);
    value.Trim();
    // A value in matching double quotes stands without them.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.Mid(1, value.GetLength() - 2);
    return true;
}

// The text written after "key=", such that ParseEntry reads the value back:
// a line feed, which would end the entry and put the rest on lines of its
// own (sections and keys nobody wrote), becomes a blank; a value that reading
// would change (a blank or carriage return at either end, or double quotes
// around it) is put in double quotes.
CString StoredValue(CString value)
{
    std::replace(value.begin(), value.end(), '\n', ' ');
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (!value.IsEmpty() && (blank(value.front()) || blank(value.back()) || quoted))
        return "\"" + value + "\"";
    return value;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash > 0 ? path.Left(slash) : CString();
}

// The identity of a file on disk: a file that is replaced or written gets
// another (modification times are kept to the nanosecond).
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& status)
{
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

} // namespace

// The parsed settings files by path, each with the identity of the file it
// was read from or written to. Shared by every CIniFile of the process.
class CIniFile::Cache
{
public:
    static std::shared_ptr<const Document> Find(const CString& path, const FileIdentity& identity)
    {
        const std::lock_guard lock(s_mutex);
        const auto found = s_entries.find(path);
        if (found == s_entries.end() || !(found->second.identity == identity))
            return nullptr;
        return found->second.document;
    }
    static void Store(const CString& path, const FileIdentity& identity,
                      std::shared_ptr<const Document> document)
    {
        const std::lock_guard lock(s_mutex);
        s_entries[path] = {identity, std::move(document)};
    }
    static void Forget(const CString& path)
    {
        const std::lock_guard lock(s_mutex);
        s_entries.erase(path);
    }

private:
    struct Entry
    {
        FileIdentity identity;
        std::shared_ptr<const Document> document;
    };
    static inline std::mutex s_mutex;
    static inline std::unordered_map<std::string, Entry> s_entries;
};

CIniFile::Document CIniFile::Parse(std::string_view rest)
{
    Document document;
    if (rest.starts_with(kUtf8Bom)) {
        document.bom = kUtf8Bom;
        rest.remove_prefix(kUtf8Bom.size());
    }
    bool newlineSeen = false;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        CString end;
        if (eol != std::string_view::npos) {
            end = "\n";
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
                end = "\r\n";
            }
            if (!newlineSeen) {
                document.newline = end;
                newlineSeen = true;
            }
            rest.remove_prefix(eol + 1);
        } else {
            rest = {};
        }
        document.lines.push_back({CString(line), end});
    }
    document.Index();
    return document;
}

void CIniFile::Document::Index()
{
    values.clear();
    CString section;
    for (const Line& line : lines) {
        CString name, key, value;
        if (ParseSection(line.text, name))
            section = name.MakeLower();
        else if (ParseEntry(line.text, key, value))
            values.emplace(section + "\n" + key.MakeLower(), value); // the first entry wins
    }
}

void CIniFile::Document::Update(const CString& section, const CString& key, const CString& line)
{
    // The line written is the first entry of its key: it lies in the first
    // section of that name. A line that does not read back as an entry of that
    // section and key has the whole file indexed again.
    CString name, entryKey, value;
    if (!ParseSection("[" + section + "]", name) || name != section || !ParseEntry(line, entryKey, value) ||
        entryKey.CompareNoCase(key) != 0) {
        Index();
        return;
    }
    values[name.MakeLower() + "\n" + entryKey.MakeLower()] = value;
}

std::shared_ptr<const CIniFile::Document> CIniFile::Load() const
{
    // The identity and the text come from the same open file.
    const int fd = ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status
    {
    };
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0)
            ::close(fd);
        Cache::Forget(m_strPath);
        return std::make_shared<const Document>();
    }
    const FileIdentity identity = IdentityOf(status);
    if (auto cached = Cache::Find(m_strPath, identity)) {
        ::close(fd);
        return cached;
    }
    std::string data;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    auto document = std::make_shared<const Document>(Parse(data));
    Cache::Store(m_strPath, identity, document);
    return document;
}

void CIniFile::Document::Insert(std::size_t index, const CString& text)
{
    // The line before a new last line gets a line end if it had none.
    if (index == lines.size() && !lines.empty() && lines.back().end.IsEmpty())
        lines.back().end = newline;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), Line{text, newline});
}

BOOL CIniFile::Save(Document document) const
{
    // Write beside the file and rename over it, so a crash never leaves half a file.
    const CString temp = m_strPath + StringFormat(".%d.tmp", static_cast<int>(getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return FALSE;
        out << document.bom;
        for (const Line& line : document.lines)
            out << line.text << line.end;
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return FALSE;
        }
    }
    // The renamed file keeps the identity the new file has now.
    struct stat status
    {
    };
    const bool known = ::stat(temp.c_str(), &status) == 0;
    if (std::rename(temp.c_str(), m_strPath.c_str()) != 0) {
        std::remove(temp.c_str());
        return FALSE;
    }
    if (known) {
        Cache::Store(m_strPath, IdentityOf(status), std::make_shared<const Document>(std::move(document)));
    } else {
        Cache::Forget(m_strPath);
    }
    return TRUE;
}

bool CIniFile::Lookup(const Document& document, const CString& section, const CString& key, CString& value)
{
    CString name = section + "\n" + key;
    const auto found = document.values.find(name.MakeLower());
    if (found == document.values.end())
        return false;
    value = found->second;
    return true;
}

CString CIniFile::GetString(const CString& section, const CString& key, const CString& defaultValue) const
{
    // Only a missing key gives the default: a key written empty reads as empty.
    CString value;
    if (!Lookup(*Load(), section, key, value))
        return defaultValue;
    return value;
}

int CIniFile::GetInt(const CString& section, const CString& key, int defaultValue) const
{
    CString value;
    if (!Lookup(*Load(), section, key, value))
        return defaultValue;
    // A number beyond the range of int gives the nearest int, never a wrapped value.
    const long number = std::strtol(value.c_str(), nullptr, 10);
    return static_cast<int>(
        std::clamp<long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

BOOL CIniFile::WriteString(const CString& section, const CString& key, const CString& text) const
{
    return WriteStrings({{section, key, text}});
}

BOOL CIniFile::WriteStrings(const std::vector<Entry>& entries) const
{
    const CString folder = FolderOf(m_strPath);
    if (!folder.IsEmpty())
        CreateDirectories(folder);
    // Read, change and save under an exclusive lock on a file beside the
    // settings file (the settings file itself is replaced by each save, so a
    // lock on it would not hold): another writer, in this process or another,
    // waits and then starts from this write instead of saving over it with
    // a copy read before. Without the lock file (a folder that cannot be
    // written) the save fails anyway.
    const int lock = ::open((m_strPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) {
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    Document file = *Load();
    for (const Entry& entry : entries)
        Set(file, entry.section, entry.key, StoredValue(entry.value));
    const BOOL saved = Save(std::move(file));
    if (lock >= 0)
        ::close(lock); // and with it the lock
    return saved;
}

void CIniFile::Set(Document& file, const CString& section, const CString& key, const CString& value)
{
    std::vector<Line>& lines = file.lines;
    bool inSection = false;
    int sectionEnd = -1; // index after the last line of the wanted section
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        CString name, entryKey, entryValue;
        if (ParseSection(lines[i].text, name)) {
            if (inSection)
                break;
            inSection = name.CompareNoCase(section) == 0;
            if (inSection)
                sectionEnd = i + 1;
        } else if (inSection) {
            if (ParseEntry(lines[i].text, entryKey, entryValue) && entryKey.CompareNoCase(key) == 0) {
                // The key keeps the spelling it was first written with.
                lines[i].text = entryKey + "=" + value;
                file.Update(section, key, lines[i].text);
                return;
            }
            if (!lines[i].text.IsEmpty())
                sectionEnd = i + 1;
        }
    }
    if (sectionEnd < 0) {
        if (!lines.empty() && !lines.back().text.IsEmpty())
            file.Insert(lines.size(), "");
        file.Insert(lines.size(), "[" + section + "]");
        file.Insert(lines.size(), key + "=" + value);
    } else {
        file.Insert(static_cast<std::size_t>(sectionEnd), key + "=" + value);
    }
    file.Update(section, key, key + "=" + value);
}

BOOL CIniFile::WriteInt(const CString& section, const CString& key, int value) const
{
    return WriteString(section, key, StringFormat("%d", value));
}
