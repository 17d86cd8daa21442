#include "core/WspDB.h"

#include "core/DamagedFileReports.h"
#include "core/FileExceptionText.h"
#include "platform/base/Directories.h"
#include "platform/base/MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

static_assert(sizeof(std::int32_t) == 4, "record files hold 32-bit words");

namespace {

// Bytes a record of data length n takes: length word, data, prev and next.
constexpr std::int64_t RecordSize(std::int64_t n)
{
    return 4 + n + 8;
}

} // namespace

CWspDB::~CWspDB()
{
    if (IsOpen()) {
        try {
            Close();
        } catch (...) {
        }
    }
}

CString CWspDB::CompactionPath()
{
    return GetCurrentDirectory() + "/AddressBook/Address.tmp";
}

void CWspDB::Reset(const CString& path)
{
    m_strPath = path;
    m_bNeedsCompaction = FALSE;
    m_unfinishedAppend = false;
    m_offsets.clear();
}

BOOL CWspDB::Open(const CString& path, UINT mode, int capacity)
{
    Reset(path);
    switch (mode) {
    case modeCreateNew:
        return Create(path, capacity);
    case modeOpenExisting:
        return OpenExisting(path);
    case modeOpenOrCreate: {
        CFileStatus status;
        return CFile::GetStatus(path, status) ? OpenExisting(path) : Create(path, capacity);
    }
    default:
        return TRUE;
    }
}

BOOL CWspDB::Create(const CString& path, int capacity)
{
    // The folder the file sits in is created, one level.
    const int slash = path.ReverseFind('/');
    if (slash > 0)
        CreateDirectory(path.Left(slash));

    CFileException error;
    if (!CFile::Open(path, modeCreate | modeReadWrite | typeBinary, &error)) {
        ReportFileException(error);
        return FALSE;
    }
    try {
        m_header = Header{};
        m_header.capacity = capacity;
        WriteHeader();
        m_fileLength = kHeaderSize;
    } catch (const CFileException& e) {
        ReportFileException(e);
        CFile::Close();
        return FALSE;
    }
    return TRUE;
}

CWspDB::OpenResult CWspDB::TryOpen(const CString& path, int capacity, CString& problem)
{
    Reset(path);
    CFileStatus status;
    if (!CFile::GetStatus(path, status) || (status.m_size == 0 && !status.m_isDirectory))
        return Create(path, capacity) ? OpenResult::opened : OpenResult::failed;
    return OpenChecked(path, problem, false);
}

BOOL CWspDB::OpenExisting(const CString& path)
{
    CString problem;
    const OpenResult result = OpenChecked(path, problem, true);
    if (result == OpenResult::damaged)
        ReportDamage(problem);
    return result == OpenResult::opened;
}

CWspDB::OpenResult CWspDB::OpenChecked(const CString& path, CString& problem, bool trim, bool mayRepair)
{
    problem = CString();
    CFileException error;
    if (!CFile::Open(path, modeReadWrite | typeBinary, &error)) {
        ReportFileException(error);
        return OpenResult::failed;
    }
    bool repaired = false;
    try {
        m_fileLength = GetLength();
        SeekToBegin();
        if (Read(&m_header, kHeaderSize) != kHeaderSize)
            problem = "it is shorter than its header";
        else if (BuildIndex(problem)) {
            if (trim)
                TrimToCapacity();
        } else if (mayRepair && RepairCutChange()) {
            repaired = true;
        }
    } catch (const CFileException& e) {
        ReportFileException(e);
        if (IsOpen())
            CFile::Close();
        m_offsets.clear();
        return OpenResult::failed;
    }
    if (repaired) {
        // The rewritten file is opened as any other; it has nothing left to repair.
        Reset(path);
        return OpenChecked(path, problem, trim, false);
    }
    if (!problem.IsEmpty()) {
        CFile::Close();
        m_offsets.clear();
        m_unfinishedAppend = false;
        return OpenResult::damaged;
    }
    return OpenResult::opened;
}

bool CWspDB::BuildIndex(CString& problem)
{
    m_offsets.clear();
    if (m_header.count < 0) {
        problem = "its record count is negative";
        return false;
    }
    std::int32_t previous = -1;
    std::int32_t offset = m_header.head;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans; // where each record starts and ends
    // At most count steps: a chain that goes on longer loops or disagrees with the count.
    while (offset != -1) {
        if (static_cast<std::int64_t>(m_offsets.size()) >= m_header.count) {
            if (IsUnfinishedAppend(offset)) {
                m_unfinishedAppend = true;
                break;
            }
            problem = "its chain of records is longer than its record count";
            return false;
        }
        if (offset < kHeaderSize || RecordSize(0) > m_fileLength - offset) {
            problem = StringFormat("a link points outside the file (offset %d)", offset);
            return false;
        }
        const std::int32_t length = ReadWord(offset);
        if (length < 0 || RecordSize(length) > m_fileLength - offset) {
            problem = StringFormat("the record at offset %d runs past the end of the file", offset);
            return false;
        }
        if (ReadWord(offset + 4 + static_cast<std::int64_t>(length)) != previous) {
            problem = StringFormat("the record at offset %d has a broken back link", offset);
            return false;
        }
        m_offsets.push_back(offset);
        spans.emplace_back(offset, offset + RecordSize(length));
        previous = offset;
        offset = ReadWord(offset + 8 + static_cast<std::int64_t>(length));
    }
    if (static_cast<std::int64_t>(m_offsets.size()) != m_header.count) {
        problem = "its record count disagrees with its chain of records";
        return false;
    }
    if (!m_offsets.empty() && m_header.tail != m_offsets.back()) {
        problem = "its last-record link disagrees with its chain of records";
        return false;
    }
    // Records lie in any order (a replaced one moves to the end), but never
    // over each other: changing the links of one would write into another.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second) {
            problem = StringFormat("the records at offsets %lld and %lld overlap",
                                   static_cast<long long>(spans[i - 1].first),
                                   static_cast<long long>(spans[i].first));
            return false;
        }
    }
    return true;
}

// The record an append links to the old tail is the last thing it writes (or
// is about to write): it lies past the tail, at the end of the file, and may be
// missing or cut short. Anything else beyond the count is damage.
bool CWspDB::IsUnfinishedAppend(std::int32_t offset)
{
    if (m_offsets.empty() || m_offsets.back() != m_header.tail)
        return false;
    const std::int32_t tail = m_offsets.back();
    const std::int64_t tailEnd = tail + RecordSize(ReadWord(tail));
    if (offset < tailEnd || offset > m_fileLength)
        return false;
    if (m_fileLength - offset < 4)
        return true; // not even its length word was written
    const std::int32_t length = ReadWord(offset);
    if (length < 0)
        return false;
    const std::int64_t end = offset + RecordSize(length);
    if (end != m_fileLength)
        return end > m_fileLength; // cut while being written, or something follows it
    const std::int32_t prev = ReadWord(offset + 4 + static_cast<std::int64_t>(length));
    const std::int32_t next = ReadWord(offset + 8 + static_cast<std::int64_t>(length));
    return (prev == -1 || prev == tail) && next == -1;
}

// A whole record: its length word, data and links lie inside the file, past the header.
bool CWspDB::IsWholeRecord(std::int32_t offset)
{
    if (offset < kHeaderSize || RecordSize(0) > m_fileLength - offset)
        return false;
    const std::int32_t length = ReadWord(offset);
    return length >= 0 && RecordSize(length) <= m_fileLength - offset;
}

// A record whose length word a remove or replace has already killed.
bool CWspDB::IsDeadRecord(std::int32_t offset)
{
    return offset >= kHeaderSize && m_fileLength - offset >= 4 && ReadWord(offset) == -1;
}

// Follows next (forward) or prev links from start over whole records, at most
// count of them and each once; true when the walk ends on a -1 link.
bool CWspDB::WalkLinks(std::int32_t start, bool forward, std::vector<std::int32_t>& records)
{
    records.clear();
    std::unordered_set<std::int32_t> visited; // a loop ends the walk at its first turn
    std::int32_t offset = start;
    while (offset != -1) {
        if (static_cast<std::int64_t>(records.size()) >= m_header.count || !IsWholeRecord(offset) ||
            !visited.insert(offset).second)
            return false;
        records.push_back(offset);
        offset = forward ? GetNext(offset) : GetPrev(offset);
    }
    return true;
}

// How many words of the file (links and header fields) disagree with records
// as the list, or -1 when no single cut remove or replace leaves that list.
int CWspDB::StaleWords(const std::vector<std::int32_t>& records)
{
    const auto n = static_cast<std::int64_t>(records.size());
    if (n != m_header.count && n + 1 != m_header.count)
        return -1;
    if (records.empty()) {
        // Only the last record's remove, cut after killing it.
        return m_header.head == m_header.tail && IsDeadRecord(m_header.head) ? 1 : -1;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    spans.reserve(records.size());
    for (const std::int32_t offset : records)
        spans.emplace_back(offset, offset + RecordSize(ReadWord(offset)));
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            return -1;
    // Whether [begin, end) lies over a listed record.
    const auto overlaps = [&spans](std::int64_t begin, std::int64_t end) {
        return std::any_of(spans.begin(), spans.end(),
                           [&](const auto& span) { return begin < span.second && span.first < end; });
    };
    // The record a cut change removes, replaces or writes anew, apart from the list.
    const auto outside = [&](std::int32_t offset) {
        if (IsWholeRecord(offset))
            return !overlaps(offset, offset + RecordSize(ReadWord(offset)));
        return IsDeadRecord(offset) && !overlaps(offset, offset + 4);
    };
    // No cut change leaves the first record linking back or the last linking on.
    if (GetPrev(records.front()) != -1 || GetNext(records.back()) != -1)
        return -1;
    int stale = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::int32_t prev = GetPrev(records[i]);
        if (prev != records[i - 1]) {
            // A remove links the next record back past the removed one first.
            const bool skipsOne = i >= 2 && prev == records[i - 2];
            if (prev != -1 && !skipsOne && !outside(prev))
                return -1;
            ++stale;
        }
        const std::int32_t next = GetNext(records[i - 1]);
        if (next != records[i]) {
            if (next != -1 && !outside(next))
                return -1;
            ++stale;
        }
    }
    if (m_header.head != records.front()) {
        if (!outside(m_header.head))
            return -1;
        ++stale;
    }
    if (m_header.tail != records.back()) {
        if (!outside(m_header.tail))
            return -1;
        ++stale;
    }
    if (n != m_header.count)
        ++stale;
    return stale <= 2 ? stale : -1;
}

bool CWspDB::RepairCutChange()
{
    m_unfinishedAppend = false;
    if (m_header.count < 0)
        return false;
    std::vector<std::int32_t> forward;
    std::vector<std::int32_t> backward;
    const bool forwardWhole = WalkLinks(m_header.head, true, forward);
    const bool backwardWhole = WalkLinks(m_header.tail, false, backward);
    std::reverse(backward.begin(), backward.end());

    std::vector<std::vector<std::int32_t>> candidates;
    if (forwardWhole)
        candidates.push_back(forward);
    if (backwardWhole)
        candidates.push_back(backward);
    // A replace cut after linking its new record from both sides but before
    // linking the new record itself: each walk ends on it.
    if (forwardWhole && backwardWhole && !forward.empty() && !backward.empty() &&
        forward.back() == backward.front()) {
        std::vector<std::int32_t> joined = forward;
        joined.insert(joined.end(), backward.begin() + 1, backward.end());
        candidates.push_back(joined);
    }
    candidates.emplace_back(); // the last record's remove, cut after killing it
    int best = -1;
    int fewest = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const int stale = StaleWords(candidates[i]);
        if (stale >= 0 && (best < 0 || stale < fewest)) {
            best = static_cast<int>(i);
            fewest = stale;
        }
    }
    if (best < 0)
        return false;

    m_offsets = candidates[static_cast<std::size_t>(best)];
    if (!Compact(m_header.capacity))
        return false;
    CFile::Close();
    CFile::Rename(m_strTempPath, m_strPath);
    return true;
}

void CWspDB::Straighten()
{
    if (!m_unfinishedAppend)
        return;
    SetNext(m_offsets.back(), -1);
    m_unfinishedAppend = false;
    // Compaction drops the unfinished record's bytes when the file is closed.
    m_bNeedsCompaction = TRUE;
}

void CWspDB::ReportDamage(const CString& problem)
{
    // A damaged file is left as it is, so every later use would find it again.
    if (!CDamagedFileReports::IsFirst(m_strPath, problem))
        return;
    AfxMessageBox("The record file " + m_strPath + " is damaged and was not opened: " + problem + ".", MB_OK);
}

void CWspDB::Close()
{
    if (!IsOpen())
        return;
    const bool compact = m_bNeedsCompaction;
    bool compacted = false;
    try {
        if (compact)
            compacted = Compact();
        CFile::Close();
        if (compacted) {
            // Renaming over the old file replaces it in one step, so no crash or
            // failure can leave neither file behind.
            CFile::Rename(m_strTempPath, m_strPath);
        }
    } catch (const CFileException& e) {
        ReportFileException(e);
        if (IsOpen())
            CFile::Close();
    }
    m_bNeedsCompaction = FALSE;
    m_unfinishedAppend = false;
    m_offsets.clear();
}

bool CWspDB::Compact(std::int32_t capacity)
{
    m_strTempPath = CompactionPath();
    CWspDB compacted;
    if (!compacted.Open(m_strTempPath, modeCreateNew, -1))
        return false;
    std::string data;
    for (std::size_t i = 0; i < m_offsets.size(); ++i) {
        if (!GetRecord(static_cast<int>(i), data) ||
            !compacted.AddRecord(data.data(), static_cast<UINT>(data.size()))) {
            compacted.Close();
            CFile::Remove(m_strTempPath);
            return false;
        }
    }
    // The new file's bytes reach the disk before it takes the store's name,
    // so a crash after the rename never leaves an empty or torn store.
    try {
        // Set after the copy, so that a capacity below the count drops nothing.
        if (capacity != -1) {
            compacted.m_header.capacity = capacity;
            compacted.WriteHeader();
        }
        compacted.Flush();
    } catch (const CFileException& e) {
        ReportFileException(e);
        compacted.Close();
        CFile::Remove(m_strTempPath);
        return false;
    }
    compacted.Close();
    return true;
}

BOOL CWspDB::AddRecord(const void* data, UINT length)
{
    if (!IsOpen())
        return FALSE;
    try {
        Append(data, length);
        TrimToCapacity();
    } catch (const CFileException& e) {
        ReportFileException(e);
        return FALSE;
    }
    return TRUE;
}

void CWspDB::Append(const void* data, UINT length)
{
    Straighten();
    const std::int32_t tail = m_header.tail;
    const bool empty = m_header.head == -1;
    const std::int32_t p = AppendData(data, length);
    if (empty) {
        SetPrev(p, -1);
        SetNext(p, -1);
        m_header.head = p;
    } else {
        SetNext(tail, p);
        SetPrev(p, tail);
        SetNext(p, -1);
    }
    m_header.count += 1;
    m_header.tail = p;
    WriteHeader();
    m_offsets.push_back(p);
}

std::int32_t CWspDB::AppendData(const void* data, UINT length)
{
    if (RecordSize(length) > INT32_MAX - m_fileLength)
        throw CFileException(CFileException::diskFull, EFBIG, m_strPath);
    const auto p = static_cast<std::int32_t>(m_fileLength);
    // The whole record in one write: length, data and two links (set right after).
    std::string record(static_cast<std::size_t>(RecordSize(length)), '\0');
    const auto n = static_cast<std::int32_t>(length);
    std::memcpy(record.data(), &n, 4);
    if (length > 0)
        std::memcpy(record.data() + 4, data, length);
    const std::int32_t none = -1;
    std::memcpy(record.data() + 4 + length, &none, 4);
    std::memcpy(record.data() + 8 + length, &none, 4);
    Seek(p, begin);
    Write(record.data(), static_cast<UINT>(record.size()));
    m_fileLength += static_cast<std::int64_t>(record.size());
    return p;
}

void CWspDB::TrimToCapacity()
{
    if (!IsLimited(m_header.capacity))
        return;
    while (m_header.count > m_header.capacity && m_header.count > 0)
        Remove(0);
}

BOOL CWspDB::GetRecord(int index, void* buffer, UINT* length)
{
    if (!IsOpen())
        return FALSE;
    if (index < 0 || index >= static_cast<int>(m_offsets.size()))
        return TRUE;
    try {
        const std::int32_t offset = m_offsets[index];
        const std::int32_t n = ReadLength(offset);
        Seek(offset + 4, begin);
        if (Read(buffer, static_cast<UINT>(n)) != static_cast<UINT>(n))
            throw CFileException(CFileException::endOfFile, 0, m_strPath);
        *length = static_cast<UINT>(n);
    } catch (const CFileException& e) {
        ReportFileException(e);
        return FALSE;
    }
    return TRUE;
}

BOOL CWspDB::GetRecord(int index, std::string& data)
{
    if (!IsOpen() || index < 0 || index >= static_cast<int>(m_offsets.size()))
        return FALSE;
    try {
        data.resize(static_cast<std::size_t>(ReadLength(m_offsets[index])));
    } catch (const CFileException& e) {
        ReportFileException(e);
        return FALSE;
    }
    UINT length = 0;
    if (!GetRecord(index, data.data(), &length))
        return FALSE;
    data.resize(length);
    return TRUE;
}

UINT CWspDB::GetRecordLength(int index)
{
    if (!IsOpen() || index < 0 || index >= static_cast<int>(m_offsets.size()))
        return 0;
    try {
        return static_cast<UINT>(ReadLength(m_offsets[index]));
    } catch (const CFileException& e) {
        ReportFileException(e);
        return 0;
    }
}

BOOL CWspDB::RemoveRecord(int index)
{
    if (!IsOpen() || IsEmpty() || index < 0 || index >= m_header.count)
        return FALSE;
    try {
        Remove(index);
    } catch (const CFileException& e) {
        ReportFileException(e);
        return FALSE;
    }
    return TRUE;
}

void CWspDB::Remove(int index)
{
    Straighten();
    const std::int32_t r = m_offsets[index];
    if (r == m_header.head) {
        const std::int32_t h = GetNext(r);
        SetPrev(h, -1);
        m_header.head = h;
    } else if (r == m_header.tail) {
        const std::int32_t t = GetPrev(r);
        SetNext(t, -1);
        m_header.tail = t;
    } else {
        const std::int32_t pv = GetPrev(r);
        const std::int32_t nx = GetNext(r);
        SetPrev(nx, pv);
        SetNext(pv, nx);
    }
    WriteWord(r, -1);
    m_header.count -= 1;
    WriteHeader();
    m_bNeedsCompaction = TRUE;
    m_offsets.erase(m_offsets.begin() + index);
}

BOOL CWspDB::ReplaceRecord(int index, const void* data, UINT length)
{
    if (!IsOpen() || IsEmpty() || index < 0 || index >= m_header.count)
        return FALSE;
    try {
        Straighten();
        const std::int32_t r = m_offsets[index];
        const std::int32_t pv = GetPrev(r);
        const std::int32_t nx = GetNext(r);
        const std::int32_t p = AppendData(data, length);
        SetPrev(nx, p);
        SetNext(pv, p);
        SetPrev(p, pv);
        SetNext(p, nx);
        if (r == m_header.head)
            m_header.head = p;
        if (r == m_header.tail)
            m_header.tail = p;
        WriteHeader();
        WriteWord(r, -1);
        m_bNeedsCompaction = TRUE;
        m_offsets[index] = p;
    } catch (const CFileException& e) {
        ReportFileException(e);
        return FALSE;
    }
    return TRUE;
}

void CWspDB::SetCapacity(int capacity)
{
    if (!IsOpen() || capacity == m_header.capacity)
        return;
    try {
        if (IsLimited(capacity)) {
            while (m_header.count > capacity)
                Remove(0);
        }
        m_header.capacity = capacity;
        WriteHeader();
    } catch (const CFileException& e) {
        ReportFileException(e);
    }
}

std::int32_t CWspDB::ReadWord(std::int64_t offset)
{
    std::int32_t value = 0;
    Seek(offset, begin);
    if (Read(&value, 4) != 4)
        throw CFileException(CFileException::endOfFile, 0, m_strPath);
    return value;
}

std::int32_t CWspDB::ReadLength(std::int32_t offset)
{
    const std::int32_t length = ReadWord(offset);
    if (length < 0 || RecordSize(length) > m_fileLength - offset)
        throw CFileException(CFileException::endOfFile, 0, m_strPath);
    return length;
}

void CWspDB::WriteWord(std::int64_t offset, std::int32_t value)
{
    Seek(offset, begin);
    Write(&value, 4);
}

std::int32_t CWspDB::GetPrev(std::int32_t offset)
{
    return ReadWord(offset + 4 + static_cast<std::int64_t>(ReadWord(offset)));
}

std::int32_t CWspDB::GetNext(std::int32_t offset)
{
    return ReadWord(offset + 8 + static_cast<std::int64_t>(ReadWord(offset)));
}

void CWspDB::SetPrev(std::int32_t offset, std::int32_t value)
{
    if (offset != -1)
        WriteWord(offset + 4 + static_cast<std::int64_t>(ReadWord(offset)), value);
}

void CWspDB::SetNext(std::int32_t offset, std::int32_t value)
{
    if (offset != -1)
        WriteWord(offset + 8 + static_cast<std::int64_t>(ReadWord(offset)), value);
}

void CWspDB::WriteHeader()
{
    static_assert(sizeof(Header) == kHeaderSize);
    Seek(0, begin);
    Write(&m_header, kHeaderSize);
}
