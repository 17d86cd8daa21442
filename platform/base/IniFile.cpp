#include "platform/base/IniFile.h"

#include "platform/base/Directories.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace {

// "[name]" with optional blanks: the section's name, else empty.
bool ParseSection(const CString& line, CString& name)
{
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

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash > 0 ? path.Left(slash) : CString();
}

} // namespace

CIniFile::Document CIniFile::Load() const
{
    Document document;
    std::ifstream in(m_strPath, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string_view rest(data);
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
    return document;
}

void CIniFile::Document::Insert(std::size_t index, const CString& text)
{
    // The line before a new last line gets a line end if it had none.
    if (index == lines.size() && !lines.empty() && lines.back().end.IsEmpty())
        lines.back().end = newline;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), Line{text, newline});
}

BOOL CIniFile::Save(const Document& document) const
{
    const CString folder = FolderOf(m_strPath);
    if (!folder.IsEmpty())
        CreateDirectories(folder);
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
    if (std::rename(temp.c_str(), m_strPath.c_str()) != 0) {
        std::remove(temp.c_str());
        return FALSE;
    }
    return TRUE;
}

bool CIniFile::Lookup(const Document& document, const CString& section, const CString& key,
                      CString& value) const
{
    bool inSection = false;
    for (const Line& line : document.lines) {
        CString name, entryKey, entryValue;
        if (ParseSection(line.text, name)) {
            inSection = name.CompareNoCase(section) == 0;
        } else if (inSection && ParseEntry(line.text, entryKey, entryValue) &&
                   entryKey.CompareNoCase(key) == 0) {
            value = entryValue;
            return true;
        }
    }
    return false;
}

CString CIniFile::GetString(const CString& section, const CString& key, const CString& defaultValue) const
{
    // Only a missing key gives the default: a key written empty reads as empty.
    CString value;
    if (!Lookup(Load(), section, key, value))
        return defaultValue;
    return value;
}

int CIniFile::GetInt(const CString& section, const CString& key, int defaultValue) const
{
    CString value;
    if (!Lookup(Load(), section, key, value))
        return defaultValue;
    // A number beyond the range of int gives the nearest int, never a wrapped value.
    const long number = std::strtol(value.c_str(), nullptr, 10);
    return static_cast<int>(
        std::clamp<long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

BOOL CIniFile::WriteString(const CString& section, const CString& key, const CString& value) const
{
    Document file = Load();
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
                return Save(file);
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
    return Save(file);
}

BOOL CIniFile::WriteInt(const CString& section, const CString& key, int value) const
{
    return WriteString(section, key, StringFormat("%d", value));
}
