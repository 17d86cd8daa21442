/*
 * Reads and writes the canned-text list files through CWspDB; every call opens the file with
 * CWspDBSet and closes it again. It also converts bodies between the stored and the editor forms.
 * A record is copied whole into or out of an AUTOTEXTREC, so its length must equal the struct's
 * size: ReadAll skips mismatched records and reports them once, and Read reports one and fails.
 * The AUTOTEXTREC accessors go through CopyToField and ReadField to stay within the fixed fields.
 */
#include "appcore/CannedTexts.h"

#include "core/ProgramDirectory.h"
#include "core/WspDB.h"
#include "core/WspDBSet.h"
#include "platform/base/MessageBox.h"
#include "platform/base/TextField.h"

#include <cstring>
#include <string>

namespace {

constexpr std::size_t kListLineCharacters = 30;

// With 1 record this gives "holds 1 entry of the wrong size; it is skipped."; with 3 it gives "3
// entries ...; they are skipped."
CString WrongLengthText(const CString& path, int records)
{
    return StringFormat("The record file %s holds %d %s of the wrong size; %s skipped.", path.c_str(),
                        records, records == 1 ? "entry" : "entries", records == 1 ? "it is" : "they are");
}

// The search resumes after the inserted text, so a replacement that contains from (as "\r\n"
// contains "\n") is never replaced again and the loop ends.
CString ReplaceAll(CString text, const CString& from, const CString& to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != CString::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

} // namespace

void AUTOTEXTREC::SetSubject(const CString& value)
{
    CopyToField(subject, value);
}

void AUTOTEXTREC::SetText(const CString& value)
{
    CopyToField(text, value);
}

CString AUTOTEXTREC::GetSubject() const
{
    return ReadField(subject);
}

CString AUTOTEXTREC::GetText() const
{
    return ReadField(text);
}

CString CCannedTexts::GetPath() const
{
    return GetProgramDirectory() + (m_kind == autoReply ? "/AutoReply.wsd" : "/AutoWrite.wsd");
}

BOOL CCannedTexts::ReadAll(std::vector<Entry>& entries) const
{
    entries.clear();
    CWspDB file;
    if (!CWspDBSet::Open({{file, GetPath()}}, -1))
        return FALSE;
    BOOL ok = TRUE;
    int wrongLength = 0;
    // A wrong-sized record is counted and reading goes on. A failed GetRecord stops the read,
    // keeps the entries gathered so far and makes the result FALSE.
    for (int i = 0; i < file.GetCount(); ++i) {
        if (file.GetRecordLength(i) != sizeof(AUTOTEXTREC)) {
            ++wrongLength;
            continue;
        }
        std::string data;
        if (!file.GetRecord(i, data)) {
            ok = FALSE;
            break;
        }
        Entry entry;
        entry.record = i;
        // The length was checked above, so data holds exactly one AUTOTEXTREC.
        std::memcpy(&entry.text, data.data(), sizeof entry.text);
        entries.push_back(entry);
    }
    file.Close();
    // The message comes after Close, once for all skipped records.
    if (wrongLength > 0)
        AfxMessageBox(WrongLengthText(GetPath(), wrongLength), MB_OK | MB_ICONEXCLAMATION);
    return ok;
}

BOOL CCannedTexts::Read(int record, AUTOTEXTREC& text) const
{
    CWspDB file;
    if (!CWspDBSet::Open({{file, GetPath()}}, -1))
        return FALSE;
    BOOL ok = FALSE;
    std::string data;
    if (file.GetRecord(record, data)) {
        // On a wrong length, text is left unchanged and the result stays FALSE.
        if (data.size() == sizeof text) {
            std::memcpy(&text, data.data(), sizeof text);
            ok = TRUE;
        } else {
            AfxMessageBox(WrongLengthText(GetPath(), 1), MB_OK | MB_ICONEXCLAMATION);
        }
    }
    file.Close();
    return ok;
}

BOOL CCannedTexts::Append(const AUTOTEXTREC& text, int& record)
{
    CWspDB file;
    if (!CWspDBSet::Open({{file, GetPath()}}, -1))
        return FALSE;
    // The list has no limit, whatever capacity word the file may carry.
    file.SetCapacity(-1);
    const BOOL ok = file.AddRecord(&text, sizeof text);
    // The new record is the last one, so its number is the count less one; on failure record is
    // left untouched.
    if (ok)
        record = file.GetCount() - 1;
    file.Close();
    return ok;
}

BOOL CCannedTexts::Replace(int record, const AUTOTEXTREC& text)
{
    CWspDB file;
    if (!CWspDBSet::Open({{file, GetPath()}}, -1))
        return FALSE;
    const BOOL ok = file.ReplaceRecord(record, &text, sizeof text);
    file.Close();
    return ok;
}

BOOL CCannedTexts::Remove(int record)
{
    CWspDB file;
    if (!CWspDBSet::Open({{file, GetPath()}}, -1))
        return FALSE;
    const BOOL ok = file.RemoveRecord(record);
    file.Close();
    return ok;
}

// "Hello\r\nWorld" gives "Hello". A 40-character first line gives its first 30 characters and
// "...". An empty body gives "No Content".
CString CCannedTexts::MakeListLine(const CString& text)
{
    // The first line is taken before the cut, so a cut can never leave half
    // a line break behind.
    const std::size_t lineEnd = text.find("\r\n");
    const CString firstLine = lineEnd == CString::npos ? text : CString(text.substr(0, lineEnd));
    CString line = CutToCharacters(firstLine, kListLineCharacters);
    if (line.size() < firstLine.size())
        line += "...";
    return line.IsEmpty() ? CString("No Content") : line;
}

CString CCannedTexts::ToEditorText(const CString& text)
{
    return ReplaceAll(text, "\r\n", "\n");
}

// Normalizing to "\n" first keeps an existing "\r\n" from becoming "\r\r\n": "a\r\nb\nc" becomes
// "a\nb\nc", then "a\r\nb\r\nc".
CString CCannedTexts::FromEditorText(const CString& text)
{
    return ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\n", "\r\n");
}
