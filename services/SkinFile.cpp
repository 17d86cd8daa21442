#include "services/SkinFile.h"

#include "core/FileExceptionText.h"
#include "core/ProgramDirectory.h"
#include "platform/base/File.h"
#include "platform/base/FileException.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// A description file is a few hundred bytes; reading stops at this size so a
// wrong file chosen as a skin cannot fill the memory.
constexpr std::size_t kDescriptionLimit = 1 << 20;

// The keys whose absence is reported: the received window's colours, which
// are black without them. A skin without the link keys is an ordinary one:
// the link button keeps its default place and address, silently. Version,
// title and directory are the chooser's.
constexpr const char* kCheckedKeys[] = {"[CheckColor]", "[TimeColor]", "[FromColor]", "[ToColor]"};

// What one description file says, and which of the checked keys it gave.
struct Description
{
    SKININFO info;
    CRect link = CSkinFile::kDefaultLinkRect;
    bool hasLinkURL = false;
    CString linkURL;
    std::vector<CString> keysFound;
};

CString FileErrorText(const CFileException& error)
{
    const char* text = GetFileExceptionText(error.m_cause);
    return text ? text : GetFileExceptionText(CFileException::genericException);
}

std::vector<CString> SplitLines(const std::string& text)
{
    std::vector<CString> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        CString line(text.substr(start, end - start));
        if (!line.IsEmpty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void ApplyTag(Description& d, const CString& tag, const CString& value)
{
    if (tag == "[Version]") {
        d.info.version = value;
    } else if (tag == "[Title  ]") {
        d.info.title = value;
    } else if (tag == "[Directory]") {
        // Skin files written elsewhere separate folders with "\".
        d.info.directory = value;
        std::replace(d.info.directory.begin(), d.info.directory.end(), '\\', '/');
    } else if (tag == "[CheckColor]") {
        d.info.check = ColorFromText(value);
    } else if (tag == "[TimeColor]") {
        d.info.time = ColorFromText(value);
    } else if (tag == "[FromColor]") {
        d.info.from = ColorFromText(value);
    } else if (tag == "[ToColor]") {
        d.info.to = ColorFromText(value);
    } else if (tag == "[LinkPos]") {
        int left = 0, top = 0, right = 0, bottom = 0;
        // A place that does not read whole, or is empty, leaves the button where it was.
        if (std::sscanf(value.c_str(), "%3d %3d %3d %3d", &left, &top, &right, &bottom) == 4 &&
            right > left && bottom > top)
            d.link = CRect(left, top, right, bottom);
    } else if (tag == "[LinkURL]") {
        d.linkURL = value;
        d.hasLinkURL = true;
    } else {
        return;
    }
    d.keysFound.push_back(tag);
}

bool IsTag(const CString& line)
{
    for (const char* tag : {"[Version]", "[Title  ]", "[Directory]", "[CheckColor]", "[TimeColor]",
                            "[FromColor]", "[ToColor]", "[LinkPos]", "[LinkURL]"})
        if (line == tag)
            return true;
    return false;
}

// Reads path into d. False with error set when the file could not be opened
// or read; d then holds what the part read so far says.
bool ReadDescription(const CString& path, Description& d, CFileException& error)
{
    d.info.directory = GetProgramDirectory() + "/Skin/Default/";
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error))
        return false;
    std::string text;
    bool whole = true;
    try {
        char buffer[4096];
        UINT got = 0;
        while (text.size() < kDescriptionLimit && (got = file.Read(buffer, sizeof buffer)) > 0)
            text.append(buffer, got);
    } catch (const CFileException& readError) {
        error = readError;
        whole = false;
    }
    const std::vector<CString> lines = SplitLines(text);
    // A tag on the last line has no value and counts as absent.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (IsTag(lines[i])) {
            ApplyTag(d, lines[i], lines[i + 1]);
            ++i;
        }
    }
    return whole;
}

} // namespace

void CSkinFile::ReadSkinFile(const CString& path, SKININFO& info)
{
    Description d;
    CFileException error;
    const bool read = ReadDescription(path, d, error);
    info = d.info;
    if (!read)
        AfxMessageBox(FileErrorText(error) + "\n" + path, MB_OK);
}

bool CSkinFile::CheckSkinDirectory(const CString& descriptionFilePath, const SKININFO& info, CString& reason)
{
    Description d;
    CFileException error;
    if (!ReadDescription(descriptionFilePath, d, error)) {
        reason = "The skin file " + descriptionFilePath + " cannot be read: " + FileErrorText(error);
        return false;
    }
    bool named = false;
    for (const CString& key : d.keysFound)
        named = named || key == "[Directory]";
    if (!named || info.directory.IsEmpty()) {
        reason = "The skin file " + descriptionFilePath + " does not name the skin's folder ([Directory]).";
        return false;
    }
    namespace fs = std::filesystem;
    // Both folders as the file system resolves them, links followed, without
    // a trailing separator.
    const auto resolve = [](const fs::path& path, std::error_code& failed) {
        fs::path resolved = fs::weakly_canonical(path, failed).lexically_normal();
        if (!resolved.has_filename())
            resolved = resolved.parent_path();
        return resolved;
    };
    std::error_code failed;
    const fs::path root = resolve(fs::path((GetProgramDirectory() + "/Skin").c_str()), failed);
    const fs::path namedFolder(info.directory.c_str());
    fs::path folder;
    if (!failed && namedFolder.is_relative())
        folder = resolve(root / namedFolder, failed);
    const auto [rootEnd, folderAt] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    const bool inside = !failed && !folder.empty() && rootEnd == root.end() && folderAt != folder.end();
    if (!inside) {
        reason = "The skin file " + descriptionFilePath + " names the folder \"" + info.directory +
                 "\", which is not inside the skin folder " + GetProgramDirectory() + "/Skin/.";
        return false;
    }
    return true;
}

bool CSkinFile::Load(const CString& descriptionFilePath, const CString& skinDirectory)
{
    m_strSkinFile = descriptionFilePath;
    m_strSkinDirectory = skinDirectory;
    if (!m_strSkinDirectory.IsEmpty() && m_strSkinDirectory.back() != '/')
        m_strSkinDirectory += "/";

    std::vector<CString> problems;
    Description d;
    CFileException error;
    const bool read = ReadDescription(descriptionFilePath, d, error);
    m_info = d.info;
    m_rcLink = d.link;
    if (d.hasLinkURL)
        m_strLinkURL = d.linkURL;
    if (!read) {
        problems.push_back(FileErrorText(error) + "\n" + descriptionFilePath);
    } else {
        // Only a file that was read can be said to lack keys.
        CString missingKeys;
        for (const char* key : kCheckedKeys) {
            bool found = false;
            for (const CString& k : d.keysFound)
                found = found || k == key;
            if (!found)
                missingKeys += CString("\n") + key;
        }
        if (!missingKeys.IsEmpty())
            problems.push_back("These keys are missing from " + descriptionFilePath + ":" + missingKeys);
    }

    struct Picture
    {
        CDib& dib;
        const char* name;
    };
    const Picture pictures[] = {
        {m_buttonUp, "ButtonU.bmp"},          {m_buttonDown, "ButtonD.bmp"},
        {m_buttonHover, "ButtonH.bmp"},       {m_stampButton, "StampButton.bmp"},
        {m_linkButton, "LinkButton.bmp"},     {m_sendBackground, "Send.bmp"},
        {m_receiveBackground, "Receive.bmp"},
    };
    CString missingPictures;
    for (const Picture& picture : pictures) {
        const CString path = m_strSkinDirectory + picture.name;
        // Assigned in place: windows hold these pictures by address.
        picture.dib = CDib(path);
        if (!picture.dib.IsLoaded())
            missingPictures += "\n" + path;
    }
    if (!missingPictures.IsEmpty())
        problems.push_back("These pictures of the skin cannot be read:" + missingPictures);

    if (problems.empty())
        return true;
    // A skin with gaps still works: the windows draw plain where a picture is
    // missing and black where a colour is. The user is told once, here, why.
    CString text;
    for (const CString& problem : problems)
        text += (text.IsEmpty() ? "" : "\n\n") + problem;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
}
