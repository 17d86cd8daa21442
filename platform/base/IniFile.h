#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
        // Where an entry lies: the line of the entry and the line of the
        // section header above it (kNoLine above the first section), with
        // the hash of the two names. Line numbers fit 32 bits: a file of more
        // lines would not fit in memory as lines.
        static constexpr std::uint32_t kNoLine = 0xFFFFFFFF;
        struct Slot
        {
            std::uint32_t hash = 0;
            std::uint32_t line = kNoLine; // kNoLine: a free slot
            std::uint32_t header = kNoLine;
        };

        CString bom;
        std::vector<Line> lines;
        CString newline = "\n"; // the line end of new lines: the file's first one
        // The first entry of each section and key, found by their names
        // without regard to case: a hash table, at most half full, with room
        // for an entry on every line.
        std::vector<Slot> table;

        // Adds a line at index with the file's line end.
        void Insert(std::size_t index, const CString& text);
        // Fills the table from the lines.
        void Index();
        // Brings the table up to date after the line at index was written as the
        // first entry of section's key.
        void Update(std::size_t index, const CString& section, const CString& key);
        // The slot of section's key, or the free slot where it would go.
        std::size_t Find(std::uint32_t hash, std::string_view section, std::string_view key) const;
        // The name of the section whose header is at index ("" for kNoLine).
        std::string_view SectionAt(std::uint32_t index) const;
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
