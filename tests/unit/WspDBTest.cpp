/*
 * Tests the store's on-disk format by comparing its files byte for byte with images built from
 * 32-bit words, and by checking the record chain as a strict reader would. Every test runs in a
 * fresh temporary folder that is also the current directory. Tests write a store, then read its
 * bytes, patch them or replace them with damaged or half-written images. They then reopen the file
 * and check which records the store yields, that it stays silent or reports once, and what file it
 * leaves after closing. A random run checks the store against a plain vector, and two tests cover
 * setting a damaged file aside through CWspDBSet.
 */
#include "tests/support/FileBytes.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include "core/WspDB.h"
#include "core/WspDBSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>

namespace {

// Packs each word as its 4 bytes in host byte order, so Words({7, 0, -1, -1}) is 16 bytes; the
// expected images match only if the store writes its words in the same order.
std::string Words(std::initializer_list<std::int32_t> words)
{
    std::string out;
    for (std::int32_t w : words)
        out.append(reinterpret_cast<const char*>(&w), 4);
    return out;
}

// Reads the 4 bytes at offset through memcpy, so the offset need not be aligned; there is no
// bounds check, so the caller must keep offset + 4 within the string.
std::int32_t WordAt(const std::string& bytes, std::size_t offset)
{
    std::int32_t w = 0;
    std::memcpy(&w, bytes.data() + offset, 4);
    return w;
}

// Built with an explicit length so the trailing zero byte stays part of the 4-byte magic; a plain
// C-string constructor would stop at it.
const std::string kMagic("035\0", 4);

// Takes the bytes by value and overwrites one word, so the caller's image is left as it was;
// offset + 4 must lie inside the string.
std::string Patched(std::string bytes, std::size_t offset, std::int32_t word)
{
    std::memcpy(bytes.data() + offset, &word, 4);
    return bytes;
}

// Checks the file as a strict reader does: count records from head to tail,
// each back link naming the record before, the tail's next link -1.
::testing::AssertionResult ChainIsStraight(const std::string& bytes)
{
    // Header words: capacity at 4, count at 8, head at 12, tail at 16, so records can start no
    // earlier than 20.
    const std::int32_t count = WordAt(bytes, 8);
    std::int32_t previous = -1;
    std::int32_t offset = WordAt(bytes, 12);
    // A record is its length word, its data, a prev link at offset + 4 + length and a next link 4
    // bytes further on, 12 + length bytes in all.
    for (int i = 0; i < count; ++i) {
        // Below 20 the record would overlap the header, and past size - 12 not even an empty
        // record fits.
        if (offset < 20 || offset + 12 > static_cast<std::int64_t>(bytes.size()))
            return ::testing::AssertionFailure() << "record " << i << " at " << offset << " is outside";
        const std::int32_t length = WordAt(bytes, offset);
        if (length < 0 ||
            offset + 12 + static_cast<std::int64_t>(length) > static_cast<std::int64_t>(bytes.size()))
            return ::testing::AssertionFailure() << "record " << i << " has length " << length;
        // For example, the second of "abc" and "defgh" sits at 35 and must hold 20 as its back
        // link.
        if (WordAt(bytes, offset + 4 + length) != previous)
            return ::testing::AssertionFailure() << "record " << i << " has a wrong back link";
        previous = offset;
        offset = WordAt(bytes, offset + 8 + length);
    }
    // After exactly count steps the last next link must be -1, so a chain longer than the count
    // fails here.
    if (offset != -1)
        return ::testing::AssertionFailure() << "the chain goes on past the count to " << offset;
    // The tail word must name the last record visited; with a count of 0 it is not checked.
    if (count > 0 && WordAt(bytes, 16) != previous)
        return ::testing::AssertionFailure() << "the tail is " << WordAt(bytes, 16) << ", not " << previous;
    return ::testing::AssertionSuccess();
}

// Reads by index up to GetCount(); a failed read is flagged but its empty data is still pushed, so
// the list keeps the store's length.
std::vector<std::string> ReadAllRecords(CWspDB& db)
{
    std::vector<std::string> out;
    for (int i = 0; i < db.GetCount(); ++i) {
        std::string data;
        EXPECT_TRUE(db.GetRecord(i, data));
        out.push_back(data);
    }
    return out;
}

// Each test gets its own temporary folder, made current for the fixture's lifetime, with the store
// at store.wsd inside it.
class WspDBTest : public ::testing::Test
{
protected:
    TempDir dir;
    ScopedCurrentDir cd{dir.Path()}; // compaction writes under the current directory
    CString path = dir / "store.wsd";
};

} // namespace

TEST_F(WspDBTest, NewStoreIsExactlyItsHeader)
{
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, 7));
    db.Close();
    // Capacity 7, count 0, and head and tail -1 while there are no records: exactly 20 bytes.
    EXPECT_EQ(ReadBytes(path), kMagic + Words({7, 0, -1, -1}));
}

TEST_F(WspDBTest, AppendedRecordsAreLinkedAtTheirOffsets)
{
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, -1));
    ASSERT_TRUE(db.AddRecord("abc", 3));
    ASSERT_TRUE(db.AddRecord("defgh", 5));
    db.Close();
    // "abc" at 20 takes 4 + 3 + 8 = 15 bytes, so "defgh" starts at 35; the header holds capacity
    // -1, count 2, head 20 and tail 35.
    const std::string expected = kMagic + Words({-1, 2, 20, 35}) +       // header
                                 Words({3}) + "abc" + Words({-1, 35}) +  // record at 20
                                 Words({5}) + "defgh" + Words({20, -1}); // record at 35
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(WspDBTest, CapacityDropsTheOldestAndLeavesItDeadUntilCompaction)
{
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, 2));
    db.AddRecord("abc", 3);
    db.AddRecord("defgh", 5);
    // The third append goes past the capacity of 2, so the oldest record, "abc", is dropped.
    db.AddRecord("ij", 2);
    EXPECT_EQ(db.GetCount(), 2);
    EXPECT_EQ(ReadAllRecords(db), (std::vector<std::string>{"defgh", "ij"}));
    const std::string live = ReadBytes(path);
    EXPECT_EQ(WordAt(live, 12), 35); // head on the second record appended
    EXPECT_EQ(WordAt(live, 20), -1); // the first one's length word marks it dead
    // Closing compacts: "defgh" moves to 20 and, at 4 + 5 + 8 = 17 bytes, puts "ij" at 37.
    db.Close();
    // Compaction keeps the live records in order and leaves the capacity unlimited.
    EXPECT_EQ(ReadBytes(path), kMagic + Words({-1, 2, 20, 37}) + Words({5}) + "defgh" + Words({-1, 37}) +
                                   Words({2}) + "ij" + Words({20, -1}));
}

TEST_F(WspDBTest, ReplacingTheOnlyRecordMovesHeadAndTail)
{
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, -1));
    db.AddRecord("old", 3);
    // Replacing the only record must point both head and tail at the new one, or the next append
    // would link after the old one.
    ASSERT_TRUE(db.ReplaceRecord(0, "new!", 4));
    db.AddRecord("next", 4);
    EXPECT_EQ(ReadAllRecords(db), (std::vector<std::string>{"new!", "next"}));
    db.Close();
    // Reopening shows the same list, so the links were written to the file and not only held in
    // memory.
    ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, 0));
    EXPECT_EQ(ReadAllRecords(db), (std::vector<std::string>{"new!", "next"}));
}

TEST_F(WspDBTest, RemovingTheOnlyRecordEmptiesTheStore)
{
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, -1));
    db.AddRecord("a", 1);
    // Removing the last record must reset the head and tail, so that the append below starts a new
    // chain.
    ASSERT_TRUE(db.RemoveRecord(0));
    EXPECT_TRUE(db.IsEmpty());
    EXPECT_EQ(db.GetCount(), 0);
    db.AddRecord("b", 1);
    EXPECT_EQ(ReadAllRecords(db), (std::vector<std::string>{"b"}));
}

TEST_F(WspDBTest, IndexAtTheCountIsRefusedAndChangesNothing)
{
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, -1));
    EXPECT_FALSE(db.RemoveRecord(0)); // empty store
    db.AddRecord("a", 1);
    db.AddRecord("b", 1);
    const std::string before = ReadBytes(path);
    // Index 2 equals the count, so it is one past the end; these refusals must not write anything,
    // which the unchanged bytes below confirm.
    EXPECT_FALSE(db.RemoveRecord(2));
    EXPECT_FALSE(db.ReplaceRecord(2, "x", 1));
    EXPECT_FALSE(db.RemoveRecord(-1));
    EXPECT_EQ(ReadBytes(path), before);

    char buffer[4] = {'?', '?', '?', '?'};
    UINT length = 99;
    EXPECT_TRUE(db.GetRecord(2, buffer, &length)); // past the end: untouched, still TRUE
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(buffer[0], '?');
    // No record there, so its length reads as 0.
    EXPECT_EQ(db.GetRecordLength(2), 0u);
}

TEST_F(WspDBTest, OpenOrCreateMakesAMissingFolderAndReopeningKeepsTheStoredCapacity)
{
    // The AddressBook folder does not exist yet; modeOpenOrCreate must create it.
    const CString nested = dir / "AddressBook/Address.psn";
    CWspDB db;
    ASSERT_TRUE(db.Open(nested, CWspDB::modeOpenOrCreate, 3));
    for (const char* r : {"1", "2", "3"})
        db.AddRecord(r, 1);
    db.Close();
    // The argument is ignored for an existing file; lowering the stored one trims at once.
    ASSERT_TRUE(db.Open(nested, CWspDB::modeOpenOrCreate, 1));
    EXPECT_EQ(db.GetCount(), 3);
    // Lowering the stored capacity to 1 with three records drops the two oldest at once.
    db.SetCapacity(1);
    EXPECT_EQ(ReadAllRecords(db), (std::vector<std::string>{"3"}));
}

TEST_F(WspDBTest, ACapacityWordBelowOneDropsNothing)
{
    // 0 is what a damaged header may hold, -1 what compaction writes; every
    // way that applies a capacity keeps the records.
    struct Way
    {
        const char* name;
        std::function<void(CWspDB&)> act;
        std::vector<std::string> left;
    } ways[] = {
        {"open an existing file",
         [this](CWspDB& s) { ASSERT_TRUE(s.Open(path, CWspDB::modeOpenExisting, 2)); },
         {"a", "b", "c"}},
        {"open or create",
         [this](CWspDB& s) { ASSERT_TRUE(s.Open(path, CWspDB::modeOpenOrCreate, 2)); },
         {"a", "b", "c"}},
        {"append",
         [this](CWspDB& s) {
             ASSERT_TRUE(s.Open(path, CWspDB::modeOpenExisting, 2));
             ASSERT_TRUE(s.AddRecord("d", 1));
         },
         {"a", "b", "c", "d"}},
        {"set a capacity of 0",
         [this](CWspDB& s) {
             ASSERT_TRUE(s.Open(path, CWspDB::modeOpenExisting, 2));
             s.SetCapacity(0);
             ASSERT_TRUE(s.AddRecord("d", 1));
         },
         {"a", "b", "c", "d"}},
    };
    // A store of capacity 5 has its capacity word patched to each of these; since every value is
    // below one, no way of applying a capacity may drop a record.
    for (const std::int32_t stored : {0, -1, -5}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(testing::Message() << way.name << ", capacity word " << stored);
            {
                CWspDB db;
                ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, 5));
                for (const char* r : {"a", "b", "c"})
                    ASSERT_TRUE(db.AddRecord(r, 1));
            }
            // Writes the capacity word at offset 4 directly, around the store.
            WriteBytes(path, Patched(ReadBytes(path), 4, stored));
            CWspDB db;
            // Each way passes a capacity of 2, which would drop "a" if it were applied; for an
            // existing file the stored word is used instead.
            way.act(db);
            EXPECT_EQ(ReadAllRecords(db), way.left);
            db.Close();
            // Nothing was dropped on the way to the disk either.
            CWspDB again;
            ASSERT_TRUE(again.Open(path, CWspDB::modeOpenExisting, -1));
            EXPECT_EQ(ReadAllRecords(again), way.left);
        }
    }
}

TEST_F(WspDBTest, FilesThatCannotBeOpenedAreReportedWithTheirCause)
{
    MessageBoxCapture boxes;
    CWspDB db;
    EXPECT_FALSE(db.Open(dir / "missing.wsd", CWspDB::modeOpenExisting, -1));
    EXPECT_FALSE(db.Open(dir / "two/levels/deep.wsd", CWspDB::modeOpenOrCreate, -1));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "The file could not be located.");
    EXPECT_EQ(boxes.texts[1], "All or part of the path is invalid.");
    // Mode 99 is not one the store knows: Open returns TRUE but leaves no file open, so the append
    // that follows fails.
    EXPECT_TRUE(db.Open(dir / "x", 99, -1)); // an unknown mode opens nothing
    EXPECT_FALSE(db.AddRecord("a", 1));
}

TEST_F(WspDBTest, DamagedFilesAreReportedNeverFollowed)
{
    const std::string rec20 = Words({3}) + "abc"; // a record at offset 20 without its links yet
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than the header", kMagic + Words({-1, 0})},
        {"length runs past the end",
         kMagic + Words({-1, 1, 20, 20}) + Words({1000}) + "abc" + Words({-1, -1})},
        {"negative length on a live record", kMagic + Words({-1, 1, 20, 20}) + Words({-5}) + Words({-1, -1})},
        {"head outside the file", kMagic + Words({-1, 1, 4000, 4000})},
        {"head inside the header", kMagic + Words({-1, 1, 4, 4})},
        {"next outside the file", kMagic + Words({-1, 2, 20, 20}) + rec20 + Words({-1, 9999})},
        {"loop back to the head", kMagic + Words({-1, 2, 20, 20}) + rec20 + Words({-1, 20})},
        // Whatever the count, a loop is followed once round at most.
        {"loop under a huge count", kMagic + Words({-1, INT32_MAX, 20, 20}) + rec20 + Words({-1, 20})},
        {"loop of two records",
         kMagic + Words({-1, 9, 20, 35}) + rec20 + Words({-1, 35}) + rec20 + Words({20, 20})},
        {"count larger than the chain", kMagic + Words({-1, 3, 20, 20}) + rec20 + Words({-1, -1})},
        {"count smaller than the chain",
         kMagic + Words({-1, 1, 20, 35}) + rec20 + Words({-1, 35}) + rec20 + Words({20, -1})},
        {"records but no head", kMagic + Words({-1, 1, -1, 20}) + rec20 + Words({-1, -1})},
        {"negative count", kMagic + Words({-1, -2, -1, -1})},
        {"tail disagrees", kMagic + Words({-1, 1, 20, 99}) + rec20 + Words({-1, -1})},
        // The third record starts at the second one's links: its length is that back link.
        {"records over each other", kMagic + Words({-1, 3, 20, 47}) + Words({3}) + "one" + Words({-1, 35}) +
                                        Words({8}) + "12345678" + Words({20, 47}) + std::string(16, 'x') +
                                        Words({35, -1})},
        // Beyond the count, only an append cut short is forgiven.
        {"tail's next back to the head", kMagic + Words({-1, 1, 20, 20}) + rec20 + Words({-1, 20})},
        {"tail's next past the end", kMagic + Words({-1, 1, 20, 20}) + rec20 + Words({-1, 36})},
        {"tail's next inside the tail", kMagic + Words({-1, 1, 20, 20}) + rec20 + Words({-1, 24})},
        {"a record follows the uncounted one", kMagic + Words({-1, 1, 20, 20}) + rec20 + Words({-1, 35}) +
                                                   rec20 + Words({20, -1}) + rec20 + Words({35, -1})},
        {"the uncounted record links on",
         kMagic + Words({-1, 1, 20, 20}) + rec20 + Words({-1, 35}) + rec20 + Words({20, 20})},
        {"the uncounted record links back elsewhere",
         kMagic + Words({-1, 1, 20, 20}) + rec20 + Words({-1, 35}) + rec20 + Words({50, -1})},
    };
    int number = 0;
    for (const Case& c : cases) {
        // A file of its own per case: a damaged file is reported once a run.
        const CString damaged = dir / StringFormat("damaged-%d.wsd", ++number).c_str();
        WriteBytes(damaged, c.bytes);
        MessageBoxCapture boxes;
        // Opening the same damaged file three times, even in modeOpenOrCreate, must be refused
        // each time and must never write a new store over it.
        for (int use = 0; use < 3; ++use) {
            CWspDB db;
            EXPECT_FALSE(db.Open(damaged, CWspDB::modeOpenOrCreate, -1)) << c.what;
        }
        ASSERT_EQ(boxes.texts.size(), 1u) << c.what << ": reported once, however often it is opened";
        // Only the phrase is checked, since the rest of the text names the file.
        EXPECT_NE(boxes.texts[0].Find("is damaged"), -1) << c.what << ": " << boxes.texts[0];
        EXPECT_EQ(ReadBytes(damaged), c.bytes) << c.what << ": the file must be left as it was";
    }
}

TEST_F(WspDBTest, AnAppendCutShortOpensWithItsCompleteRecordsAndTheNextChangeStraightensIt)
{
    // The file before and after appending "ccc" to "a" and "bb" (at 20 and 33).
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, -1));
    db.AddRecord("a", 1);
    db.AddRecord("bb", 2);
    db.Close();
    const std::string before = ReadBytes(path);
    ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, -1));
    ASSERT_TRUE(db.AddRecord("ccc", 3));
    db.Close();
    const std::string after = ReadBytes(path);

    // "a" at 20 takes 13 bytes, so "bb" sits at 33 and its next link is at 33 + 8 + 2 = 43.
    const std::int32_t tail = 33;
    const std::size_t tailNext = tail + 8 + 2;
    // The file before the append is 20 + 13 + 14 = 47 bytes long, so "ccc" lands at 47.
    const auto p = static_cast<std::int32_t>(before.size());
    // The new record as first written, with both links still -1.
    const std::string record = Words({3}) + "ccc" + Words({-1, -1});
    // This store's writes: the whole record, the old tail's next, the new
    // record's prev, its next, the header.
    const std::string written = before + record;
    const std::string linked = Patched(written, tailNext, p);
    // The new record's prev link lies at 47 + 4 + 3 = 54 and is set to the old tail, 33.
    const std::string backLinked = Patched(linked, p + 4 + 3, tail);
    // Raising the count at 8 to 3 and the tail at 16 to 47 must give the real store's file, which
    // shows that the states below are the ones its writes pass through.
    ASSERT_EQ(Patched(Patched(backLinked, 8, 3), 16, p), after) << "the writes above make the append";

    // Whether the old tail was linked decides whether anything needs putting right.
    struct State
    {
        std::string what;
        std::string bytes;
        bool linked;
    };
    std::vector<State> states = {{"record written", written, false},
                                 {"old tail linked", linked, true},
                                 {"record's prev written", backLinked, true}};
    // A writer that links the old tail first and then writes the record, cut at every byte.
    for (std::size_t n = 0; n < record.size(); ++n)
        states.push_back({StringFormat("linked first, %zu bytes of the record", n),
                          Patched(before, tailNext, p) + record.substr(0, n), true});

    using Records = std::vector<std::string>;
    struct Change
    {
        const char* what;
        std::function<void(CWspDB&)> apply;
        Records expected;
    } changes[] = {
        {"append", [](CWspDB& s) { ASSERT_TRUE(s.AddRecord("dd", 2)); }, {"a", "bb", "dd"}},
        {"replace the tail", [](CWspDB& s) { ASSERT_TRUE(s.ReplaceRecord(1, "xyz", 3)); }, {"a", "xyz"}},
        {"replace the head", [](CWspDB& s) { ASSERT_TRUE(s.ReplaceRecord(0, "xyz", 3)); }, {"xyz", "bb"}},
        {"delete the tail", [](CWspDB& s) { ASSERT_TRUE(s.RemoveRecord(1)); }, {"a"}},
        {"delete the head", [](CWspDB& s) { ASSERT_TRUE(s.RemoveRecord(0)); }, {"bb"}},
        {"lower the capacity", [](CWspDB& s) { s.SetCapacity(1); }, {"bb"}},
    };
    // Each state must open with no report and show "a" and "bb"; any change must then leave a
    // straight chain both at once and after closing.
    for (const auto& [state, bytes, wasLinked] : states) {
        for (const Change& change : changes) {
            SCOPED_TRACE(state + ", then " + change.what);
            WriteBytes(path, bytes);
            MessageBoxCapture boxes;
            ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, -1));
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(ReadAllRecords(db), (Records{"a", "bb"}));
            change.apply(db);
            EXPECT_TRUE(ChainIsStraight(ReadBytes(path))) << "at once after the change";
            EXPECT_EQ(ReadAllRecords(db), change.expected);
            db.Close();
            const std::string closed = ReadBytes(path);
            EXPECT_TRUE(ChainIsStraight(closed));
            // A compacted file is the 20-byte header plus 12 bytes of words and the data for each
            // record.
            std::size_t compactSize = 20;
            for (const std::string& r : change.expected)
                compactSize += 12 + r.size();
            // When the record was never linked, it lies past the counted chain and its bytes may
            // remain, so the size is checked only for the linked states.
            if (wasLinked) {
                EXPECT_EQ(closed.size(), compactSize) << "the unfinished record is compacted away";
            }
            ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, -1));
            EXPECT_EQ(ReadAllRecords(db), change.expected);
            db.Close();
        }
        // Opening and closing without a change leaves the file as it was.
        WriteBytes(path, bytes);
        ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, -1));
        db.Close();
        EXPECT_EQ(ReadBytes(path), bytes) << state;
    }
}

TEST_F(WspDBTest, ARemoveOrReplaceCutShortOpensWithItsWholeRecordsAsAFileOfTheSameFormat)
{
    // "a", "bb" and "ccc" at 20, 33 and 47, in a box of capacity 50; each
    // record's prev link lies at offset + 4 + length, its next link 4 bytes on.
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, 50));
    for (const char* r : {"a", "bb", "ccc"})
        db.AddRecord(r, static_cast<UINT>(std::strlen(r)));
    db.Close();
    // The links the cases patch are "ccc"'s prev at 47 + 4 + 3 = 54, "a"'s next at 20 + 8 + 1 = 29
    // and "bb"'s next at 33 + 8 + 2 = 43.
    const std::string given = ReadBytes(path);
    // 47 + 15 = 62, the end of "ccc".
    const auto p = static_cast<std::int32_t>(given.size()); // where a replacement lands
    using Records = std::vector<std::string>;
    struct Case
    {
        const char* what;
        std::string bytes;
        Records records;
    } cases[] = {
        // The next record linked back past the removed one: "broken back link" before.
        {"remove of the middle record, cut after its first link",
         Patched(given, 47 + 4 + 3, 20),
         {"a", "bb", "ccc"}},
        {"remove of the middle record, cut before the count", Patched(given, 20 + 8 + 1, 47), {"a", "ccc"}},
        {"remove of the head, cut after killing it",
         Patched(Patched(given, 33 + 4 + 2, -1), 20, -1),
         {"bb", "ccc"}},
        // The tail still links back to the record before it: the remove is undone.
        {"remove of the tail, cut after unlinking it", Patched(given, 33 + 8 + 2, -1), {"a", "bb", "ccc"}},
        // The new record written and the next one linked back to it; the old one still linked from before.
        {"replace of the middle record, cut after its first link",
         Patched(given, 47 + 4 + 3, p) + Words({2}) + "xy" + Words({-1, -1}),
         {"a", "bb", "ccc"}},
        // Both neighbours link to the new record, which does not link back yet.
        {"replace of the middle record, cut before its own links",
         Patched(Patched(given, 47 + 4 + 3, p), 20 + 8 + 1, p) + Words({2}) + "xy" + Words({-1, -1}),
         {"a", "xy", "ccc"}},
    };
    // Each cut image must open silently with its listed records and capacity 50, and once closed
    // must match byte for byte a file that a store of those records writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        MessageBoxCapture boxes;
        ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, -1));
        EXPECT_EQ(ReadAllRecords(db), c.records);
        EXPECT_EQ(db.GetCapacity(), 50);
        db.Close();
        EXPECT_TRUE(boxes.texts.empty());
        // The file is now the one a store of these records writes, capacity and all.
        const CString fresh = dir / "fresh.wsd";
        CWspDB other;
        ASSERT_TRUE(other.Open(fresh, CWspDB::modeCreateNew, 50));
        for (const std::string& r : c.records)
            other.AddRecord(r.data(), static_cast<UINT>(r.size()));
        other.Close();
        EXPECT_EQ(ReadBytes(path), ReadBytes(fresh));
    }
}

TEST_F(WspDBTest, RandomChangesMatchAModelAcrossCompactionAndReopening)
{
    // A fixed seed makes each run take the same steps.
    std::mt19937 random(1234);
    std::vector<std::string> model;
    CWspDB db;
    ASSERT_TRUE(db.Open(path, CWspDB::modeCreateNew, -1));
    for (int step = 0; step < 600; ++step) {
        // Values 0 to 4 append (as does any step on an empty model), 5 to 7 remove and 8 to 9
        // replace, at a random index of the model.
        const int op = static_cast<int>(random() % 10);
        // A run of one letter, 0 to 39 bytes long, so empty records are included.
        const std::string data(random() % 40, static_cast<char>('a' + random() % 26));
        if (op < 5 || model.empty()) {
            ASSERT_TRUE(db.AddRecord(data.data(), static_cast<UINT>(data.size())));
            model.push_back(data);
        } else if (op < 8) {
            const int i = static_cast<int>(random() % model.size());
            ASSERT_TRUE(db.RemoveRecord(i));
            model.erase(model.begin() + i);
        } else {
            const int i = static_cast<int>(random() % model.size());
            ASSERT_TRUE(db.ReplaceRecord(i, data.data(), static_cast<UINT>(data.size())));
            model[i] = data;
        }
        // True at steps 149, 299, 449 and 599, so the store is compacted on close and reopened
        // four times during the run.
        if (step % 150 == 149) {
            db.Close();
            ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, -1));
        }
        // The count is checked after every step, so a drift shows at the step that caused it.
        ASSERT_EQ(db.GetCount(), static_cast<int>(model.size()));
    }
    EXPECT_EQ(ReadAllRecords(db), model);
    db.Close();
    ASSERT_TRUE(db.Open(path, CWspDB::modeOpenExisting, -1));
    EXPECT_EQ(ReadAllRecords(db), model);
    db.Close();
    // After compaction the file holds nothing but the header and the live records.
    std::size_t expectedSize = 20;
    for (const std::string& r : model)
        expectedSize += 12 + r.size();
    // Dead records must all be gone after the final close.
    EXPECT_EQ(ReadBytes(path).size(), expectedSize);
}

TEST_F(WspDBTest, SettingAsideNeverReplacesAFile)
{
    // A fixed time makes the name of the set-aside file predictable.
    const CTime when(1797099300);
    const CString kept = path + ".damaged-" + when.Format("%Y%m%d-%H%M%S");
    WriteBytes(kept, "older");
    WriteBytes(kept + "-2", "older still");
    WriteBytes(path, "damaged");
    // The plain name and the "-2" name are already taken, so the file goes to "-3"; no existing
    // file is overwritten.
    EXPECT_EQ(CWspDBSet::SetAside(path, when), kept + "-3");
    EXPECT_EQ(ReadBytes(kept + "-3"), "damaged");
    EXPECT_EQ(ReadBytes(kept), "older");
    EXPECT_EQ(ReadBytes(kept + "-2"), "older still");
    // Setting aside moves the file, so its own name is free for a new store.
    EXPECT_FALSE(std::filesystem::exists(path.c_str()));

    MessageBoxCapture boxes;
    // With no file to move, SetAside returns an empty name and reports it once.
    EXPECT_EQ(CWspDBSet::SetAside(path, when), ""); // nothing there to set aside
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(WspDBTest, ASetOfOneFileIsSetAsideWhenDamagedAndStartsAgainEmpty)
{
    // A count of 3 with no head is damage the store refuses.
    const std::string damaged = kMagic + Words({-1, 3, -1, -1});
    WriteBytes(path, damaged);
    MessageBoxCapture boxes;
    CWspDB db;
    // The set still opens: the damaged file is moved aside, reported once, and an empty store
    // starts in its place.
    ASSERT_TRUE(CWspDBSet::Open({{db, path}}, -1));
    EXPECT_EQ(db.GetCount(), 0);
    ASSERT_TRUE(db.AddRecord("a", 1));
    db.Close();
    ASSERT_EQ(boxes.texts.size(), 1u);
    const std::string text = boxes.texts[0];
    std::smatch kept;
    // Pulls the set-aside path out of the message, to check that the old bytes were kept there.
    ASSERT_TRUE(std::regex_search(text, kept, std::regex("kept as (\\S+\\.damaged-[0-9]{8}-[0-9]{6}),")))
        << text;
    EXPECT_EQ(ReadBytes(kept[1].str()), damaged);
    // The new file is a fresh store holding just "a"; its capacity word is -1, as opened.
    EXPECT_EQ(ReadBytes(path), kMagic + Words({-1, 1, 20, 20}) + Words({1}) + "a" + Words({-1, -1}));
    // The new file opens as any other.
    ASSERT_TRUE(CWspDBSet::Open({{db, path}}, -1));
    EXPECT_EQ(ReadAllRecords(db), (std::vector<std::string>{"a"}));
    // Opening the new file adds no message.
    EXPECT_EQ(boxes.texts.size(), 1u);
}
