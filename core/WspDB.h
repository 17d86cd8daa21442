#pragma once

#include "platform/base/File.h"
#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// A record file: an ordered list of variable-length records with an optional
// capacity beyond which the oldest records are dropped (a capacity below 1,
// -1 as compaction writes it or 0 as a damaged header may hold, means none). The address book, the
// groups, the buddy list, the message boxes and the canned texts are such files.
//
// Layout (little-endian 32-bit words): a 20-byte header {"035\0", capacity,
// count, head, tail}, then records {length, data, prev, next} linked from head
// (oldest) to tail. Removing or replacing only unlinks a record and writes -1
// over its length word; Close compacts the file when anything was unlinked.
//
// Record offsets are also kept in memory, in list order, so reading record i
// is one seek rather than a walk of i links. The index is rebuilt (and the
// chain checked) on open and kept current by every change.
//
// Every operation catches file errors, shows the file-error text in a message
// box and returns failure. A damaged file (a length or link outside the file, a
// loop, a count that disagrees with the chain, records over each other) is
// reported and not opened.
//
// An append that was cut short after linking its record to the old tail but
// before writing the new count leaves the chain one record longer than the
// count. Such a file opens with the records the count names; the unfinished
// record is dropped, and the old tail's link is put right by the next change.
//
// A remove or replace cut short between its first link write and its header
// write leaves links that disagree with each other or with the header. Such a
// file opens with the list its links still make whole: the walk from the head,
// the walk back from the tail, or the two joined at the new record. Of those
// that a single cut change can leave (as long as the count or one shorter, each
// record whole, at most two words out of step, every stale word -1 or naming
// the removed, old or new record), the one with the fewest stale words wins;
// so the cut change is either finished or undone, and every other record is
// kept. The file is then rewritten as compaction writes it (a new file renamed
// over the old one, keeping its capacity), so a cut during the repair leaves
// the old file as it was.
class CWspDB : public CFile
{
public:
    // Open modes.
    static constexpr UINT modeOpenOrCreate = 256;
    static constexpr UINT modeOpenExisting = 16;
    static constexpr UINT modeCreateNew = 1;

    static constexpr int kHeaderSize = 20;

    enum class OpenResult
    {
        opened,
        damaged,
        failed
    };

    CWspDB() = default;
    ~CWspDB() override;

    // capacity applies to a created file; an existing file keeps its stored one.
    BOOL Open(const CString& path, UINT mode, int capacity);
    // Opens the file, or creates it with capacity when it is missing or has no
    // bytes at all (what a crash while creating it leaves). A damaged file is
    // not reported: the result says so and problem tells what is wrong, for an
    // owner that recovers by itself (CWspDBSet). Other failures are reported.
    // The stored capacity is not applied on opening, so a bad capacity word
    // never drops records: the owner sets its own (SetCapacity) before appending.
    OpenResult TryOpen(const CString& path, int capacity, CString& problem);
    void Close() override;

    BOOL AddRecord(const void* data, UINT length);
    // Reads record index into buffer (which must hold GetRecordLength bytes)
    // and its length into *length. An index past the end leaves both untouched.
    BOOL GetRecord(int index, void* buffer, UINT* length);
    // The whole record as bytes; FALSE for an index outside the store.
    BOOL GetRecord(int index, std::string& data);
    // The length of record index; 0 for an index outside the store.
    UINT GetRecordLength(int index);
    BOOL RemoveRecord(int index);
    BOOL ReplaceRecord(int index, const void* data, UINT length);

    int GetCount() const { return m_header.count; }
    BOOL IsEmpty() const { return m_header.head == -1; }
    int GetCapacity() const { return m_header.capacity; }
    // A capacity below 1 sets no limit: nothing is dropped for it, whether it
    // is asked for here or read from a header (a damaged word of 0 must never
    // empty a file; compaction writes -1).
    void SetCapacity(int capacity);
    static bool IsLimited(int capacity) { return capacity > 0; }

    // The store's file, and the shared compaction file under the current directory.
    const CString& GetPath() const { return m_strPath; }
    static CString CompactionPath();

private:
    struct Header
    {
        char magic[4] = {'0', '3', '5', '\0'};
        std::int32_t capacity = -1;
        std::int32_t count = 0;
        std::int32_t head = -1;
        std::int32_t tail = -1;
    };

    BOOL Create(const CString& path, int capacity);
    BOOL OpenExisting(const CString& path);
    OpenResult OpenChecked(const CString& path, CString& problem, bool trim, bool mayRepair = true);
    void Reset(const CString& path);
    // Walks the chain once, checking every length and link, into m_offsets.
    bool BuildIndex(CString& problem);
    bool IsUnfinishedAppend(std::int32_t offset);
    // Finds the list a cut remove or replace left and rewrites the file with it.
    bool RepairCutChange();
    bool WalkLinks(std::int32_t start, bool forward, std::vector<std::int32_t>& records);
    int StaleWords(const std::vector<std::int32_t>& records);
    bool IsWholeRecord(std::int32_t offset);
    bool IsDeadRecord(std::int32_t offset);
    // Ends the chain at the last counted record again, before the first change
    // to a file that was opened with an unfinished append behind its tail.
    void Straighten();
    void TrimToCapacity();
    void Append(const void* data, UINT length);
    void Remove(int index);
    // Writes the live records to the compaction file with this capacity word.
    bool Compact(std::int32_t capacity = -1);

    std::int32_t AppendData(const void* data, UINT length);
    std::int32_t ReadWord(std::int64_t offset);
    // The length word of a record of the index, thrown as a file error when it
    // is no longer a whole record's (a change that failed half-way killed it).
    std::int32_t ReadLength(std::int32_t offset);
    void WriteWord(std::int64_t offset, std::int32_t value);
    std::int32_t GetPrev(std::int32_t offset);
    std::int32_t GetNext(std::int32_t offset);
    void SetPrev(std::int32_t offset, std::int32_t value);
    void SetNext(std::int32_t offset, std::int32_t value);
    void WriteHeader();
    void ReportDamage(const CString& problem);

    BOOL m_bNeedsCompaction = FALSE;
    CString m_strTempPath;
    Header m_header;
    CString m_strPath;
    std::vector<std::int32_t> m_offsets; // record offsets, index 0 the oldest
    std::int64_t m_fileLength = 0;
    bool m_unfinishedAppend = false; // the tail's next link still names a dropped record
};
