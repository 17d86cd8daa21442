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
    // that saving gives back every line the program did not change. A line is
    // a view into the text read or into a line written since; the document
    // holds both, so a file of many lines costs no allocation per line.
    struct Line
    {
        std::string_view text;
        std::string_view end;
    };
    struct Document
    {
        // Line numbers fit 32 bits: a file of more lines would not fit in
        // memory as lines.
        static constexpr std::uint32_t kNoLine = 0xFFFFFFFF;

        // The text the lines were read from and the lines written since,
        // shared with every copy of the document, whose views point there too.
        std::shared_ptr<const std::string> source;
        std::vector<std::shared_ptr<const std::string>> written;

        std::string_view bom;
        std::vector<Line> lines;
        std::string_view newline = "\n"; // the line end of new lines: the file's first one
        // Every entry line of the text read, as the hash of its section's and
        // key's names (without regard to case) above its line number, sorted:
        // the entries of one hash follow each other in file order, so the
        // first of them that matches is the first entry of that section and
        // key. Sorting a list of numbers reads the file's memory in order,
        // which a hash table filled line by line would not.
        std::vector<std::uint64_t> entries;
        // The lines of the section headers, in file order.
        std::vector<std::uint32_t> headers;

        // Keeps a line's new text with the document; the view of it stays
        // valid for as long as the document or a copy of it lives. Drops the
        // entries and headers: a changed document is saved, not looked up.
        std::string_view Keep(CString text);
        // Adds a line at index with the file's line end.
        void Insert(std::size_t index, const CString& text);
        // Fills the entries and headers from the lines.
        void Index();
        // The line of the first entry of section's key, or kNoLine.
        std::uint32_t Find(std::string_view section, std::string_view key) const;
        // The name of the section the line lies in ("" above the first header).
        std::string_view SectionOf(std::uint32_t line) const;
    };
    class Cache;
    static Document Parse(std::string data);
    // Sets one key in the document, as WriteString does on disk.
    static void Set(Document& file, const CString& section, const CString& key, const CString& value);
    // The file as it is on disk; an empty document when it does not exist.
    std::shared_ptr<const Document> Load() const;
    BOOL Save(const Document& document) const;
    // The raw value and whether the key exists.
    static bool Lookup(const Document& document, const CString& section, const CString& key, CString& value);

    CString m_strPath;
};
