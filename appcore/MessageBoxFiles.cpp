#include "appcore/MessageBoxFiles.h"

#include "core/ProgramDirectory.h"
#include "core/WspDB.h"
#include "core/WspDBSet.h"
#include "platform/base/TextField.h"

#include <algorithm>
#include <cstring>
#include <string>

void BOXRECORD::SetWho(const CString& text)
{
    CopyToField(who, text);
}

void BOXRECORD::SetTitle(const CString& text)
{
    CopyToField(title, text);
}

void BOXRECORD::SetDate(const CString& text)
{
    CopyToField(date, text);
}

CString BOXRECORD::GetWho() const
{
    return ReadField(who);
}

CString BOXRECORD::GetTitle() const
{
    return ReadField(title);
}

CString BOXRECORD::GetDate() const
{
    return ReadField(date);
}

namespace {

// A record of any length read into a BOXRECORD: a short one leaves the rest
// zero, a long one is cut, so a damaged file never overruns the fields.
BOXRECORD ToBoxRecord(const std::string& data)
{
    BOXRECORD record;
    std::memcpy(&record, data.data(), std::min(data.size(), sizeof record));
    return record;
}

// Finishes a delete that was cut short. A delete goes in three steps, each
// leaving files that open right: the message's index record is replaced by an
// empty one (every index record this program writes otherwise is a whole
// BOXRECORD, whatever the texts, so no peer can make one empty), then its body
// is removed, then the empty index record. An empty index record is such a
// delete: when both files still hold the same number of records its body is
// still there and goes with it.
void FinishCutDelete(CWspDB& index, CWspDB& text)
{
    for (int i = index.GetCount() - 1; i >= 0; --i) {
        if (index.GetRecordLength(i) != 0)
            continue;
        if (index.GetCount() == text.GetCount() && !text.RemoveRecord(i))
            return;
        if (!index.RemoveRecord(i))
            return;
    }
}

// Removes message number from both files in the three steps FinishCutDelete
// knows, so that a crash between any two leaves files it puts right.
bool DeletePaired(CWspDB& index, CWspDB& text, int number)
{
    return index.ReplaceRecord(number, "", 0) && text.RemoveRecord(number) && index.RemoveRecord(number);
}

// Puts the two files back in step after a change that was cut short (a crash
// between the files). A delete is finished first (FinishCutDelete). A store
// appends the body first and its index record second, and a trim drops the
// oldest body first and the oldest index record second. So bodies beyond the
// index records are the newest (a store cut short: its message was never
// stored), and index records beyond the bodies are the oldest (a trim cut
// short, or bodies lost at the old end).
void Reconcile(CWspDB& index, CWspDB& text)
{
    FinishCutDelete(index, text);
    while (text.GetCount() > index.GetCount() && text.RemoveRecord(text.GetCount() - 1)) {
    }
    while (index.GetCount() > text.GetCount() && index.RemoveRecord(0)) {
    }
}

} // namespace

CString CMessageBoxFiles::GetIndexPath() const
{
    return GetProgramDirectory() + (m_box == sentBox ? "/SendBox.wsd" : "/ReceiveBox.wsd");
}

CString CMessageBoxFiles::GetTextPath() const
{
    return GetProgramDirectory() + (m_box == sentBox ? "/SendText.wsd" : "/ReceiveText.wsd");
}

CString CMessageBoxFiles::FormatSentDate(const CTime& time)
{
    return time.Format("%a,%d %b %H:%M:%S");
}

BOOL CMessageBoxFiles::Store(const CString& who, const CString& title, const CString& date,
                             const CString& body, int capacity)
{
    BOXRECORD record;
    record.SetWho(who);
    record.SetTitle(title);
    record.SetDate(date);
    return Store(record, body, capacity);
}

BOOL CMessageBoxFiles::OpenBoth(CWspDB& index, CWspDB& text, int capacity) const
{
    if (!CWspDBSet::Open({{index, GetIndexPath()}, {text, GetTextPath()}}, capacity))
        return FALSE;
    Reconcile(index, text);
    return TRUE;
}

BOOL CMessageBoxFiles::Store(const BOXRECORD& record, const CString& body, int capacity)
{
    capacity = ValidCapacity(capacity);
    CWspDB index;
    CWspDB text;
    if (!OpenBoth(index, text, capacity))
        return FALSE;
    // The appends must not trim on their own: the body goes first, then its
    // index record, and only then are both trimmed to the capacity, bodies
    // first, so a crash at any point leaves files that Reconcile puts right.
    index.SetCapacity(-1);
    text.SetCapacity(-1);

    BOOL stored = FALSE;
    if (text.AddRecord(body.data(), static_cast<UINT>(body.size()))) {
        if (index.AddRecord(&record, sizeof record))
            stored = TRUE;
        else
            text.RemoveRecord(text.GetCount() - 1); // the index record did not land
    }
    text.SetCapacity(capacity);
    index.SetCapacity(capacity);
    index.Close();
    text.Close();
    return stored;
}

BOOL CMessageBoxFiles::ReadIndex(std::vector<BOXRECORD>& records) const
{
    records.clear();
    CWspDB index;
    CWspDB text;
    if (!OpenBoth(index, text, -1))
        return FALSE;
    text.Close();
    BOOL ok = TRUE;
    std::string data;
    for (int i = 0; i < index.GetCount(); ++i) {
        if (!index.GetRecord(i, data)) {
            ok = FALSE;
            break;
        }
        records.push_back(ToBoxRecord(data));
    }
    index.Close();
    return ok;
}

BOOL CMessageBoxFiles::ReadMessage(int number, BOXRECORD& record, CString& body) const
{
    CWspDB index;
    CWspDB text;
    if (!OpenBoth(index, text, -1))
        return FALSE;
    std::string indexData;
    std::string textData;
    const BOOL ok = index.GetRecord(number, indexData) && text.GetRecord(number, textData);
    if (ok) {
        record = ToBoxRecord(indexData);
        body = CString(std::move(textData));
    }
    index.Close();
    text.Close();
    return ok;
}

BOOL CMessageBoxFiles::DeleteMessage(int number)
{
    CWspDB index;
    CWspDB text;
    if (!OpenBoth(index, text, -1))
        return FALSE;
    BOOL ok = FALSE;
    // Both files must hold the message, or neither is changed.
    if (number >= 0 && number < index.GetCount() && number < text.GetCount())
        ok = DeletePaired(index, text, number);
    index.Close();
    text.Close();
    return ok;
}

BOOL CMessageBoxFiles::DeleteMessages(const std::vector<int>& numbers)
{
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty())
        return TRUE;
    CWspDB index;
    CWspDB text;
    if (!OpenBoth(index, text, -1))
        return FALSE;
    BOOL ok = TRUE;
    // From the highest number down, so that the numbers still to go keep
    // their places.
    for (auto number = sorted.rbegin(); number != sorted.rend(); ++number) {
        if (*number < 0 || *number >= index.GetCount() || *number >= text.GetCount()) {
            ok = FALSE;
            continue;
        }
        if (!DeletePaired(index, text, *number)) {
            ok = FALSE;
            break;
        }
    }
    index.Close();
    text.Close();
    return ok;
}

int CMessageBoxFiles::SelectionAfterDelete(int firstDeleted, int remaining)
{
    if (firstDeleted < 0 || remaining <= 0)
        return -1;
    return std::min(firstDeleted, remaining - 1);
}

BOOL CMessageBoxFiles::ApplyCapacity(int capacity)
{
    capacity = ValidCapacity(capacity);
    CWspDB index;
    CWspDB text;
    if (!OpenBoth(index, text, capacity))
        return FALSE;
    index.SetCapacity(capacity);
    text.SetCapacity(capacity);
    index.Close();
    text.Close();
    return TRUE;
}
