#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <vector>

// One canned text: a subject and a body, each a zero-terminated text in its
// fixed field. The layout is the file's, so it must stay 1642 bytes without
// padding. Lines of the body are separated by "\r\n".
struct AUTOTEXTREC
{
    char subject[61] = {};
    char text[1581] = {};

    // Each text is cut on a character boundary so that its terminator fits.
    void SetSubject(const CString& value);
    void SetText(const CString& value);
    // Never read past a field, terminated or not.
    CString GetSubject() const;
    CString GetText() const;
};
static_assert(sizeof(AUTOTEXTREC) == 1642);
static_assert(offsetof(AUTOTEXTREC, text) == 61);

// A list of canned texts kept in its own record file under the program
// directory: the auto-reply texts or the auto-write texts. Entries are in
// record order, new ones at the end; the file has no capacity limit. Every
// operation opens the file, does its work and closes it again. A damaged file
// is set aside and a new empty one takes its place (CWspDBSet).
class CCannedTexts
{
public:
    enum Kind
    {
        autoReply,
        autoWrite
    };

    // An entry as read from the file, with the record that holds it: records
    // of the wrong size are skipped, so entry and record numbers may differ.
    struct Entry
    {
        int record = 0;
        AUTOTEXTREC text;
    };

    explicit CCannedTexts(Kind kind) : m_kind(kind) {}

    Kind GetKind() const { return m_kind; }
    CString GetPath() const;

    // Every entry, oldest first (the file is created when missing). A record
    // whose length is not that of a canned text is reported once for the
    // whole read and skipped, never read into the fields.
    BOOL ReadAll(std::vector<Entry>& entries) const;
    // The entry in record number; FALSE (reported) when it is missing or has
    // the wrong length.
    BOOL Read(int record, AUTOTEXTREC& text) const;
    // Appends text and gives back the number of its record.
    BOOL Append(const AUTOTEXTREC& text, int& record);
    BOOL Replace(int record, const AUTOTEXTREC& text);
    BOOL Remove(int record);

    // The chooser's line for a body: its first line, cut to 30 characters
    // and then followed by "..."; "No Content" when that leaves nothing.
    static CString MakeListLine(const CString& text);
    // Bodies are stored with "\r\n" between lines; editors hold "\n".
    static CString ToEditorText(const CString& text);
    static CString FromEditorText(const CString& text);

private:
    Kind m_kind;
};
