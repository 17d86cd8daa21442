#pragma once

#include "platform/base/String.h"
#include "platform/base/Time.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <vector>

class CWspDB;

// One message's line in a box's index file: who, title and date, each a
// zero-terminated text in its fixed field. The layout is the file's, so it
// must stay 120 bytes without padding.
struct BOXRECORD
{
    char who[30] = {};
    char title[60] = {};
    char date[30] = {};

    // Each text is cut on a character boundary so that its terminator fits.
    void SetWho(const CString& text);
    void SetTitle(const CString& text);
    void SetDate(const CString& text);
    // Never read past a field, terminated or not.
    CString GetWho() const;
    CString GetTitle() const;
    CString GetDate() const;
};
static_assert(sizeof(BOXRECORD) == 120);
static_assert(offsetof(BOXRECORD, title) == 30);
static_assert(offsetof(BOXRECORD, date) == 90);

// A message box: a pair of record files under the program directory, the
// index file holding one BOXRECORD per message and the text file the body of
// the same message at the same position (index 0 the oldest). Both files are
// always changed together and given the same capacity, so that dropping the
// oldest messages keeps them aligned.
class CMessageBoxFiles
{
public:
    enum Box
    {
        sentBox,
        receivedBox
    };

    static constexpr int kDefaultCapacity = 50;

    explicit CMessageBoxFiles(Box box) : m_box(box) {}

    CString GetIndexPath() const;
    CString GetTextPath() const;

    // A capacity below 1 would empty the box: the default is used instead. The
    // capacity stored in the files is never used to drop messages; storing a
    // message gives both files the capacity it is passed.
    static int ValidCapacity(int capacity) { return capacity > 0 ? capacity : kDefaultCapacity; }
    // The sent box's date text: the local time as "Tue,08 Dec 09:12:05".
    static CString FormatSentDate(const CTime& time);

    // Opens both files (creating missing ones), appends the body (its bytes,
    // no terminator) and then the index record, gives both the capacity
    // (dropping the oldest messages beyond it) and closes both. Should the
    // index record fail to land, the body is taken back, so the two files
    // never disagree. Files left out of step by a crash are put back in step
    // whenever the box is opened: a body without its index record is dropped.
    BOOL Store(const BOXRECORD& record, const CString& body, int capacity);
    BOOL Store(const CString& who, const CString& title, const CString& date, const CString& body,
               int capacity);

    // The index records, oldest first; the files are created when missing.
    BOOL ReadIndex(std::vector<BOXRECORD>& records) const;
    // Message number (0 the oldest): its index record and its body.
    BOOL ReadMessage(int number, BOXRECORD& record, CString& body) const;
    // Removes message number from both files; FALSE when either lacks it.
    BOOL DeleteMessage(int number);
    // Removes the messages numbered (in any order; repeats are taken once)
    // from both files in one opening. A number that either file lacks is not
    // removed and makes the result FALSE; the others still go.
    BOOL DeleteMessages(const std::vector<int>& numbers);
    // The message to select after a delete whose lowest number was
    // firstDeleted, with remaining messages left: the one now at that place,
    // else the new newest; -1 when the box is empty or nothing was deleted.
    static int SelectionAfterDelete(int firstDeleted, int remaining);
    // Gives both files the capacity, dropping the oldest messages beyond it.
    BOOL ApplyCapacity(int capacity);

private:
    // Opens the index and the text file of the box; neither stays open on
    // failure. When either is damaged, both are set aside and the box starts
    // empty (CWspDBSet), so a damaged box never blocks storing for good.
    BOOL OpenBoth(CWspDB& index, CWspDB& text, int capacity) const;

    Box m_box;
};
