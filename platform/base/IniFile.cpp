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
#include <unordered_map>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimmedLeft(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimmedRight(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Trimmed(std::string_view text)
{
    return TrimmedRight(TrimmedLeft(text));
}

// "[name]" with optional blanks: the section's name.
bool ParseSection(std::string_view line, std::string_view& name)
{
    // Most lines are entries: look at the first character before trimming.
    const auto first = std::find_if(line.begin(), line.end(), [](char c) { return c != ' ' && c != '\t'; });
    if (first == line.end() || *first != '[')
        return false;
    const std::string_view trimmed = Trimmed(line);
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return false;
    name = Trimmed(trimmed.substr(1, trimmed.size() - 2));
    return true;
}

// "key=value": the trimmed key and value; comment lines are not entries.
bool ParseEntry(std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::string_view trimmed = TrimmedLeft(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
        return false;
    const std::size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return false;
    key = TrimmedRight(trimmed.substr(0, eq));
    value = Trimmed(trimmed.substr(eq + 1));
    // A value in matching double quotes stands without them.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return true;
}

// The number of lines Parse finds in text: the last one with or without a
// line end.
std::size_t CountLines(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t start = 0; start < text.size(); ++count) {
        const std::size_t eol = text.find('\n', start);
        start = eol == std::string_view::npos ? text.size() : eol + 1;
    }
    return count;
}

char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Section and key names compare without regard to the case of ASCII letters.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Folded(x) == Folded(y); });
}

// FNV-1a over the section's name, a line feed and the key's name, with bit
// 0x20 of every byte set: names that SameName finds the same hash the same
// (a few others do too, which only costs a comparison). The hash of the
// section is taken once for all the entries of a section.
constexpr std::uint32_t kHashStart = 2166136261U;

std::uint32_t HashOn(std::uint32_t hash, std::string_view name)
{
    for (const char c : name)
        hash = (hash ^ (static_cast<unsigned char>(c) | 0x20U)) * 16777619U;
    return hash;
}

std::uint32_t SectionHash(std::string_view section)
{
    return HashOn(HashOn(kHashStart, section), "\n");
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

CIniFile::Document CIniFile::Parse(std::string data)
{
    Document document;
    document.source = std::make_shared<const std::string>(std::move(data));
    std::string_view rest = *document.source;
    if (rest.starts_with(kUtf8Bom)) {
        document.bom = kUtf8Bom;
        rest.remove_prefix(kUtf8Bom.size());
    }
    document.lines.reserve(CountLines(rest));
    bool newlineSeen = false;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        std::string_view end;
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
        document.lines.push_back({line, end});
    }
    document.Index();
    return document;
}

std::string_view CIniFile::Document::SectionOf(std::uint32_t line) const
{
    const auto after = std::upper_bound(headers.begin(), headers.end(), line);
    std::string_view name;
    if (after == headers.begin() || !ParseSection(lines[*std::prev(after)].text, name))
        return {};
    return name;
}

std::uint32_t CIniFile::Document::Find(std::string_view section, std::string_view key) const
{
    const std::uint64_t hash = HashOn(SectionHash(section), key);
    for (auto entry = std::lower_bound(entries.begin(), entries.end(), hash << 32);
         entry != entries.end() && (*entry >> 32) == hash; ++entry) {
        const auto line = static_cast<std::uint32_t>(*entry);
        std::string_view entryKey, value;
        if (ParseEntry(lines[line].text, entryKey, value) && SameName(entryKey, key) &&
            SameName(SectionOf(line), section))
            return line;
    }
    return kNoLine;
}

void CIniFile::Document::Index()
{
    entries.clear();
    entries.reserve(lines.size());
    headers.clear();
    std::uint32_t sectionHash = SectionHash({});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, key, value;
        if (ParseSection(lines[i].text, name)) {
            headers.push_back(static_cast<std::uint32_t>(i));
            sectionHash = SectionHash(name);
        } else if (ParseEntry(lines[i].text, key, value)) {
            entries.push_back(std::uint64_t{HashOn(sectionHash, key)} << 32 | i);
        }
    }
    std::sort(entries.begin(), entries.end());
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
    data.reserve(static_cast<std::size_t>(status.st_size));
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
    auto document = std::make_shared<const Document>(Parse(std::move(data)));
    Cache::Store(m_strPath, identity, document);
    return document;
}

std::string_view CIniFile::Document::Keep(CString text)
{
    // A changed document is only saved, and Save reads the saved text anew;
    // its index is dropped rather than kept up to date, so that a lookup in
    // it finds nothing instead of a line that has moved.
    entries.clear();
    headers.clear();
    written.push_back(std::make_shared<const std::string>(std::move(text)));
    return *written.back();
}

void CIniFile::Document::Insert(std::size_t index, const CString& text)
{
    // The line before a new last line gets a line end if it had none.
    if (index == lines.size() && !lines.empty() && lines.back().end.empty())
        lines.back().end = newline;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), Line{Keep(text), newline});
}

BOOL CIniFile::Save(const Document& document) const
{
    // Write beside the file and rename over it, so a crash never leaves half a file.
    const CString temp = m_strPath + StringFormat(".%d.tmp", static_cast<int>(getpid()));
    std::string text(document.bom);
    std::size_t size = text.size();
    for (const Line& line : document.lines)
        size += line.text.size() + line.end.size();
    text.reserve(size);
    for (const Line& line : document.lines)
        text.append(line.text).append(line.end);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return FALSE;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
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
        // Kept as the file now reads, one text with no lines written aside,
        // so that writes one after another do not pile up written lines.
        Cache::Store(m_strPath, IdentityOf(status), std::make_shared<const Document>(Parse(std::move(text))));
    } else {
        Cache::Forget(m_strPath);
    }
    return TRUE;
}

bool CIniFile::Lookup(const Document& document, const CString& section, const CString& key, CString& value)
{
    const std::uint32_t line = document.Find(section, key);
    std::string_view entryKey, entryValue;
    if (line == Document::kNoLine || !ParseEntry(document.lines[line].text, entryKey, entryValue))
        return false;
    value = CString(entryValue);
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
    const BOOL saved = Save(file);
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
        std::string_view name, entryKey, entryValue;
        if (ParseSection(lines[i].text, name)) {
            if (inSection)
                break;
            inSection = SameName(name, section);
            if (inSection)
                sectionEnd = i + 1;
        } else if (inSection) {
            if (ParseEntry(lines[i].text, entryKey, entryValue) && SameName(entryKey, key)) {
                // The key keeps the spelling it was first written with.
                lines[i].text = file.Keep(CString(entryKey) + "=" + value);
                return;
            }
            if (!lines[i].text.empty())
                sectionEnd = i + 1;
        }
    }
    if (sectionEnd < 0) {
        if (!lines.empty() && !lines.back().text.empty())
            file.Insert(lines.size(), "");
        file.Insert(lines.size(), "[" + section + "]");
        file.Insert(lines.size(), key + "=" + value);
    } else {
        file.Insert(static_cast<std::size_t>(sectionEnd), key + "=" + value);
    }
}

BOOL CIniFile::WriteInt(const CString& section, const CString& key, int value) const
{
    return WriteString(section, key, StringFormat("%d", value));
}
