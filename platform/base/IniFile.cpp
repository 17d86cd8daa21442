#include "platform/base/IniFile.h"

#include "platform/base/Directories.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash > 0 ? path.Left(slash) : CString();
}

} // namespace

CIniFile::Lines CIniFile::Load() const
{
    Lines lines;
    std::ifstream in(m_strPath);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.text.emplace_back(std::move(line));
    }
    return lines;
}

BOOL CIniFile::Save(const Lines& lines) const
{
    const CString folder = FolderOf(m_strPath);
    if (!folder.IsEmpty())
        CreateDirectories(folder);
    // Write beside the file and rename over it, so a crash never leaves half a file.
    const CString temp = m_strPath + StringFormat(".%d.tmp", static_cast<int>(getpid()));
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out)
            return FALSE;
        for (const CString& line : lines.text)
            out << line << '\n';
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

bool CIniFile::Lookup(const Lines& lines, const CString& section, const CString& key, CString& value) const
{
    bool inSection = false;
    for (const CString& line : lines.text) {
        CString name, entryKey, entryValue;
        if (ParseSection(line, name)) {
            inSection = name.CompareNoCase(section) == 0;
        } else if (inSection && ParseEntry(line, entryKey, entryValue) && entryKey.CompareNoCase(key) == 0) {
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
    return static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
}

BOOL CIniFile::WriteString(const CString& section, const CString& key, const CString& value) const
{
    Lines lines = Load();
    const CString entry = key + "=" + value;
    bool inSection = false;
    int sectionEnd = -1; // index after the last line of the wanted section
    for (int i = 0; i < static_cast<int>(lines.text.size()); ++i) {
        CString name, entryKey, entryValue;
        if (ParseSection(lines.text[i], name)) {
            if (inSection)
                break;
            inSection = name.CompareNoCase(section) == 0;
            if (inSection)
                sectionEnd = i + 1;
        } else if (inSection) {
            if (ParseEntry(lines.text[i], entryKey, entryValue) && entryKey.CompareNoCase(key) == 0) {
                // The key keeps the spelling it was first written with.
                lines.text[i] = entryKey + "=" + value;
                return Save(lines);
            }
            if (!lines.text[i].IsEmpty())
                sectionEnd = i + 1;
        }
    }
    if (sectionEnd < 0) {
        if (!lines.text.empty() && !lines.text.back().IsEmpty())
            lines.text.emplace_back();
        lines.text.push_back("[" + section + "]");
        lines.text.push_back(entry);
    } else {
        lines.text.insert(lines.text.begin() + sectionEnd, entry);
    }
    return Save(lines);
}

BOOL CIniFile::WriteInt(const CString& section, const CString& key, int value) const
{
    return WriteString(section, key, StringFormat("%d", value));
}
