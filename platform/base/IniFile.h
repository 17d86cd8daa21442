#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A settings file of sections and "key=value" lines with the semantics the
// program relies on: section and key names are compared without regard to
// case, only a missing key gives the caller's default (a key present with an
// empty value reads as empty), and every write is saved to disk before it
// returns. Every call sees the file as it is on disk, and a write reads,
// changes and saves it under an advisory lock on "<file>.lock" beside it, so
// two writers (threads or processes) never overwrite each other's keys with a
// stale copy; the parsed
// file is kept in memory for as long as its identity (device, inode, size and
// modification time) stays the same, so reading key after key parses it once.
// Lines the class does not understand are kept as they are, and so are a
// UTF-8 byte-order mark and CR LF line ends.
class CIniFile
{
public:
    explicit CIniFile(CString path) : m_strPath(std::move(path)) {}

    const CString& GetPath() const { return m_strPath; }

    CString GetString(const CString& section, const CString& key, const CString& defaultValue) const;
    // Leading blanks, an optional "-" and decimal digits; a missing key gives
    // the default, a value without digits (an empty one too) gives 0.
    int GetInt(const CString& section, const CString& key, int defaultValue) const;
    // Creates the file and its folder when missing. FALSE when it cannot be saved.
    // The value reads back as written (put in double quotes where reading would
    // change it), except that a line feed is written as a blank: one entry is
    // always one line.
    BOOL WriteString(const CString& section, const CString& key, const CString& value) const;
    BOOL WriteInt(const CString& section, const CString& key, int value) const;
    // Several keys in one save: the file on disk holds all of them or none.
    struct Entry
    {
        CString section;
        CString key;
        CString value;
    };
    BOOL WriteStrings(const std::vector<Entry>& entries) const;

private:
    // The file as it was read: a byte-order mark, and each line's text and
    // line end ("\n", "\r\n", or nothing for a last line without one), so
    // that saving gives back every line the program did not change.
    struct Line
    {
        CString text;
        CString end;
    };
    struct Document
    {
        CString bom;
        std::vector<Line> lines;
        CString newline = "\n"; // the line end of new lines: the file's first one
        // The value of the first entry of each section and key, found by
        // their names in lower case joined by "\n".
        std::unordered_map<std::string, CString> values;

        // Adds a line at index (the end by default) with the file's line end.
        void Insert(std::size_t index, const CString& text);
        // Fills values from the lines.
        void Index();
        // Brings values up to date after line was written as the entry of
        // section's key.
        void Update(const CString& section, const CString& key, const CString& line);
    };
    class Cache;
    static Document Parse(std::string_view data);
    // Sets one key in the document, as WriteString does on disk.
    static void Set(Document& file, const CString& section, const CString& key, const CString& value);
    // The file as it is on disk; an empty document when it does not exist.
    std::shared_ptr<const Document> Load() const;
    BOOL Save(Document document) const;
    // The raw value and whether the key exists.
    static bool Lookup(const Document& document, const CString& section, const CString& key, CString& value);

    CString m_strPath;
};
