// Times the record file store on 10,000 records of 248 bytes (the size of an
// address-book person): append all, read all in order, look one name up,
// remove every other record, close with compaction. The same steps are then
// timed for a store that finds record i by walking i links from the head, as
// the file format allows without an index, on the same kind of file.
//
//     record_store [records] [folder]

#include "Arguments.h"
#include "core/WspDB.h"
#include "platform/base/Directories.h"
#include "platform/base/TextField.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each record is exactly this long; MakeRecord fills three text fields and leaves every other byte
// zero.
constexpr int kRecordSize = 248;

using Clock = std::chrono::steady_clock;

// Wall-clock milliseconds for one call of work, taken on the steady clock so that a change to the
// system time cannot skew it.
double Milliseconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string MakeRecord(int i)
{
    std::string record(kRecordSize, '\0');
    CopyToField(record.data(), 50, StringFormat("Person %05d", i));
    CopyToField(record.data() + 100, 100, StringFormat("person%05d@example.org", i));
    CopyToField(record.data() + 200, 16, StringFormat("10.0.%d.%d", i / 256, i % 256));
    return record;
}

CString NameOf(const std::string& record)
{
    // Reads back the 50-byte name field that MakeRecord writes at offset 0.
    return ReadField(record.data(), 50);
}

// The same file format, with every record found by walking from the head:
// one seek and two reads per link.
class WalkingStore
{
public:
    explicit WalkingStore(const CString& path)
    {
        // O_TRUNC makes every run start from an empty file; the header takes the first 20 bytes
        // (five 32-bit words), so the first record goes at offset 20.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        WriteHeader();
        m_end = 20;
    }
    ~WalkingStore() { ::close(m_fd); }

    // m_header[2] is the live count; [3] and [4] are the offsets of the first and last record, -1
    // while the list is empty.
    int Count() const { return m_header[2]; }

    void Add(const std::string& data)
    {
        // A record is its length word, its bytes, then the offsets of the previous and the next
        // record; for 248 bytes at 20 the prev word is at 272, the next word at 276, and m_end
        // becomes 280.
        const std::int32_t p = m_end;
        const auto n = static_cast<std::int32_t>(data.size());
        Write(p, n);
        ::pwrite(m_fd, data.data(), data.size(), p + 4);
        Write(p + 4 + n, m_header[3] == -1 ? -1 : m_header[4]);
        Write(p + 8 + n, -1);
        if (m_header[3] == -1)
            m_header[3] = p;
        else
            SetNext(m_header[4], p);
        m_header[4] = p;
        m_header[2] += 1;
        m_end += 12 + n;
        // The whole header is rewritten after each change, so count, head and tail on disk match
        // the records written so far.
        WriteHeader();
    }

    std::string Get(int index)
    {
        // Costs index links, so reading every record by index takes time that grows with the
        // square of the count.
        const std::int32_t r = Walk(index);
        std::string data(static_cast<std::size_t>(Read(r)), '\0');
        ::pread(m_fd, data.data(), data.size(), r + 4);
        return data;
    }

    void Remove(int index)
    {
        // Unlinks r by pointing its neighbours past it, moving head or tail when r is at an end;
        // its bytes stay in the file and only its length word becomes -1.
        const std::int32_t r = Walk(index);
        const std::int32_t n = Read(r);
        const std::int32_t pv = Read(r + 4 + n);
        const std::int32_t nx = Read(r + 8 + n);
        if (pv == -1)
            m_header[3] = nx;
        else
            SetNext(pv, nx);
        if (nx == -1)
            m_header[4] = pv;
        else
            Write(nx + 4 + Read(nx), pv);
        Write(r, -1);
        m_header[2] -= 1;
        WriteHeader();
    }

    // Copies the live records one by one, walking from the head for each.
    void Compact(const CString& to)
    {
        WalkingStore copy(to);
        // Count() is this store's count; adding to copy leaves it unchanged.
        for (int i = 0; i < Count(); ++i)
            copy.Add(Get(i));
    }

private:
    std::int32_t Walk(int index)
    {
        // Follows next links index times from the head, reading the length and then the next word
        // at each link.
        std::int32_t r = m_header[3];
        for (int i = 0; i < index; ++i)
            r = Read(r + 8 + Read(r));
        return r;
    }
    void SetNext(std::int32_t r, std::int32_t value) { Write(r + 8 + Read(r), value); }
    std::int32_t Read(std::int64_t offset)
    {
        std::int32_t w = 0;
        ::pread(m_fd, &w, 4, offset);
        return w;
    }
    void Write(std::int64_t offset, std::int32_t value) { ::pwrite(m_fd, &value, 4, offset); }
    void WriteHeader() { ::pwrite(m_fd, m_header, sizeof m_header, 0); }

    int m_fd = -1;
    std::int32_t m_header[5] = {0x00353330, -1, 0, -1, -1};
    std::int32_t m_end = 20;
};

// Milliseconds for each of the five steps, one set per store.
struct Figures
{
    double append, readAll, lookup, removeHalf, closeCompact;
};

void Print(const char* name, const Figures& f)
{
    std::printf("%-22s %10.1f %10.1f %10.1f %12.1f %14.1f\n", name, f.append, f.readAll, f.lookup,
                f.removeHalf, f.closeCompact);
}

} // namespace

int main(int argc, char** argv)
{
    BenchArguments args(argc, argv);
    const int records = args.Number("records", 10000, 1);
    const CString folder(args.Text("folder", "/tmp/tandemwisp-bench"));
    args.Finish();
    CreateDirectories(folder);
    SetCurrentDirectory(folder); // compaction writes under the current directory
    // The name of the last record, so the lookup scans the whole store before it matches.
    const CString wanted = StringFormat("Person %05d", records - 1);

    std::vector<std::string> data;
    for (int i = 0; i < records; ++i)
        data.push_back(MakeRecord(i));

    Figures indexed{};
    {
        CWspDB db;
        db.Open(folder + "/indexed.wsd", CWspDB::modeCreateNew, -1);
        indexed.append = Milliseconds([&] {
            for (const std::string& r : data)
                db.AddRecord(r.data(), kRecordSize);
        });
        std::size_t bytes = 0;
        indexed.readAll = Milliseconds([&] {
            std::string r;
            for (int i = 0; i < db.GetCount(); ++i) {
                db.GetRecord(i, r);
                bytes += r.size();
            }
        });
        int found = -1;
        indexed.lookup = Milliseconds([&] {
            std::string r;
            // Stops at the first match; found stays -1 when no record has the name.
            for (int i = 0; i < db.GetCount() && found < 0; ++i)
                if (db.GetRecord(i, r) && NameOf(r) == wanted)
                    found = i;
        });
        indexed.removeHalf = Milliseconds([&] {
            // Each removal shifts the later records down by one, so the originals at even
            // positions go: with 10,000 records the loop stops after 5,000 removals, when i
            // reaches Count().
            for (int i = 0; i < db.GetCount(); ++i)
                db.RemoveRecord(i);
        });
        indexed.closeCompact = Milliseconds([&] { db.Close(); });
        // Printing bytes and found keeps the timed loops' results in use.
        std::printf("indexed store: read %zu bytes, found the name at %d\n", bytes, found);
    }

    Figures walking{};
    {
        WalkingStore db(folder + "/walking.wsd");
        walking.append = Milliseconds([&] {
            for (const std::string& r : data)
                db.Add(r);
        });
        std::size_t bytes = 0;
        walking.readAll = Milliseconds([&] {
            for (int i = 0; i < db.Count(); ++i)
                bytes += db.Get(i).size();
        });
        int found = -1;
        walking.lookup = Milliseconds([&] {
            for (int i = 0; i < db.Count() && found < 0; ++i)
                if (NameOf(db.Get(i)) == wanted)
                    found = i;
        });
        walking.removeHalf = Milliseconds([&] {
            for (int i = 0; i < db.Count(); ++i)
                db.Remove(i);
        });
        // The copy walks from the head again for each of the live records, so this step grows with
        // the square of their number.
        walking.closeCompact = Milliseconds([&] { db.Compact(folder + "/walking-compacted.wsd"); });
        std::printf("walking store: read %zu bytes, found the name at %d\n", bytes, found);
    }

    std::printf("\n%d records of %d bytes, times in ms\n", records, kRecordSize);
    // Column widths match the format in Print.
    std::printf("%-22s %10s %10s %10s %12s %14s\n", "store", "append", "read all", "lookup", "remove half",
                "close+compact");
    Print("indexed (CWspDB)", indexed);
    Print("walk from the head", walking);
    return 0;
}
