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

// Puts the two files back in step after a store or a trim that was cut short
// (a crash between the files). A store appends the body first and its index
// record second, and a trim drops the oldest body first and the oldest index
// record second. So bodies beyond the index records are the newest (a store
// cut short: its message was never stored), and index records beyond the
// bodies are the oldest (a trim cut short, or bodies lost at the old end).
void Reconcile(CWspDB& index, CWspDB& text)
{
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
        ok = index.RemoveRecord(number) && text.RemoveRecord(number);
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
        if (!index.RemoveRecord(*number) || !text.RemoveRecord(*number)) {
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
