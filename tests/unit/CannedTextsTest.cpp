/*
 * Tests the two canned-text lists, each a CWspDB record file in the program directory, through
 * CCannedTexts. Each fixture test gets a temporary directory as both program and current
 * directory. Entries are appended, replaced, removed and read back as record:subject:text lines,
 * while ReadBytes and WordAt check the raw header and record bytes. Files altered by hand show how
 * wrong record sizes and a broken count are reported through captured message boxes. The last
 * tests cover the static helpers that shape a list line and convert line ends.
 */
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include "appcore/CannedTexts.h"
#include "core/ProgramDirectory.h"
#include "core/WspDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string ReadBytes(const CString& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::int32_t WordAt(const std::string& bytes, std::size_t offset)
{
    std::int32_t word = 0;
    // Copies four bytes at offset into an int in the machine's byte order, so header words can be
    // checked directly.
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

// Goes through the setters, so the field cuts apply.
AUTOTEXTREC Text(const CString& subject, const CString& text)
{
    AUTOTEXTREC record;
    record.SetSubject(subject);
    record.SetText(text);
    return record;
}

// A program directory of the test's own, which is also the current directory
// (record files compact through a file under the current directory).
class CannedTextsTest : public ::testing::Test
{
protected:
    // m_dir is declared, and so built, before m_cwd, so the current directory can move into it in
    // the initializer list.
    CannedTextsTest() : m_cwd(m_dir.Path()) { SetProgramDirectory(m_dir.Path()); }
    ~CannedTextsTest() override { SetProgramDirectory(""); }

    // Every entry as "record:subject:text", oldest first.
    static std::vector<std::string> Entries(const CCannedTexts& texts)
    {
        std::vector<CCannedTexts::Entry> entries;
        EXPECT_TRUE(texts.ReadAll(entries));
        std::vector<std::string> lines;
        for (const CCannedTexts::Entry& e : entries)
            lines.push_back(std::to_string(e.record) + ":" + e.text.GetSubject() + ":" + e.text.GetText());
        return lines;
    }

    std::vector<CString> FilesStartingWith(const std::string& prefix) const
    {
        std::vector<CString> files;
        for (const auto& item : std::filesystem::directory_iterator(m_dir.Path().c_str())) {
            // rfind from position 0 matches only at the start, so this keeps files whose name
            // begins with prefix.
            if (item.path().filename().string().rfind(prefix, 0) == 0)
                files.emplace_back(item.path().string());
        }
        return files;
    }

    TempDir m_dir;
    ScopedCurrentDir m_cwd;
};

} // namespace

TEST_F(CannedTextsTest, EachListLivesInItsOwnFileAndStartsEmptyWithoutAWord)
{
    MessageBoxCapture boxes;
    const struct
    {
        CCannedTexts::Kind kind;
        const char* file;
    } cases[] = {{CCannedTexts::autoReply, "/AutoReply.wsd"}, {CCannedTexts::autoWrite, "/AutoWrite.wsd"}};
    for (const auto& c : cases) {
        CCannedTexts texts(c.kind);
        // Each kind has its own file directly in the program directory.
        EXPECT_EQ(texts.GetPath(), m_dir.Path() + c.file);
        EXPECT_TRUE(Entries(texts).empty());
        // An empty file is 20 bytes, the header alone.
        EXPECT_EQ(ReadBytes(texts.GetPath()).size(), 20u) << "a missing file is created empty";
    }
    CCannedTexts reply(CCannedTexts::autoReply);
    int record = -1;
    ASSERT_TRUE(reply.Append(Text("s", "t"), record));
    // An entry added to the reply list leaves the write list empty.
    EXPECT_TRUE(Entries(CCannedTexts(CCannedTexts::autoWrite)).empty()) << "the lists are apart";
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(CannedTextsTest, AnEntryIsOneRecordOfFixedFieldsWithoutLimit)
{
    CCannedTexts texts(CCannedTexts::autoWrite);
    int record = -1;
    ASSERT_TRUE(texts.Append(Text("Hello", "Line one\r\nLine two"), record));
    EXPECT_EQ(record, 0);
    const std::string bytes = ReadBytes(texts.GetPath());
    // The word at offset 4 is -1, no capacity, so the list has no entry limit.
    EXPECT_EQ(WordAt(bytes, 4), -1) << "no capacity";
    // The first record's length sits at offset 20: 1642 = 61 subject bytes + 1581 text bytes. The
    // subject starts at 24 and the text 61 bytes later.
    EXPECT_EQ(WordAt(bytes, 20), 1642);
    EXPECT_EQ(std::string(bytes.data() + 24), "Hello");
    EXPECT_EQ(std::string(bytes.data() + 24 + 61), "Line one\r\nLine two");

    // Far more entries than a message box holds; none is dropped.
    for (int n = 1; n < 60; ++n) {
        ASSERT_TRUE(texts.Append(Text(StringFormat("s%d", n), "t"), record));
        EXPECT_EQ(record, n);
    }
    EXPECT_EQ(Entries(texts).size(), 60u);
}

TEST_F(CannedTextsTest, TextsAreCutToTheirFieldsOnACharacterBoundaryLeavingTheTerminator)
{
    const CString han = "\xED\x95\x9C"; // one character of three bytes
    const struct
    {
        const char* what;
        CString subject;
        CString text;
        CString subjectRead;
        CString textRead;
    } cases[] = {
        {"both fit", CString(60, 's'), CString(1580, 't'), CString(60, 's'), CString(1580, 't')},
        {"one byte over", CString(61, 's'), CString(1581, 't'), CString(60, 's'), CString(1580, 't')},
        {"a character across the end", CString(59, 's') + han, CString(1579, 't') + han, CString(59, 's'),
         CString(1579, 't')},
        {"wide characters",
         [&] {
             CString s;
             for (int i = 0; i < 30; ++i)
                 s += han;
             return s;
         }(),
         han,
         [&] {
             CString s;
             for (int i = 0; i < 20; ++i)
                 s += han;
             return s;
         }(),
         han},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // At most 60 subject bytes and 1580 text bytes are kept, so bytes 60 and 1580 stay
        // terminators. 30 three-byte characters (90 bytes) keep 20 of them (60 bytes). 59 s's plus
        // one such character (62 bytes) drop the whole character.
        const AUTOTEXTREC record = Text(c.subject, c.text);
        EXPECT_EQ(record.subject[60], '\0');
        EXPECT_EQ(record.text[1580], '\0');
        EXPECT_EQ(record.GetSubject(), c.subjectRead);
        EXPECT_EQ(record.GetText(), c.textRead);
    }
    // Fields filled to the last byte without a terminator are never read past.
    AUTOTEXTREC full;
    // With no terminator at all, the getters stop at the field sizes, 61 and 1581 bytes.
    std::memset(full.subject, 'x', sizeof full.subject);
    std::memset(full.text, 'x', sizeof full.text);
    EXPECT_EQ(full.GetSubject(), CString(61, 'x'));
    EXPECT_EQ(full.GetText(), CString(1581, 'x'));
}

TEST_F(CannedTextsTest, EntriesAreReplacedAndRemovedInPlaceAndKeepTheirOrder)
{
    CCannedTexts texts(CCannedTexts::autoReply);
    int record = -1;
    for (const char* subject : {"a", "b", "c"})
        ASSERT_TRUE(texts.Append(Text(subject, CString(subject) + "!"), record));
    // Replace writes in place, and Remove shifts later entries down, so c moves from record 2 to
    // record 1.
    ASSERT_TRUE(texts.Replace(1, Text("B", "B!")));
    EXPECT_EQ(Entries(texts), (std::vector<std::string>{"0:a:a!", "1:B:B!", "2:c:c!"}));
    ASSERT_TRUE(texts.Remove(0));
    EXPECT_EQ(Entries(texts), (std::vector<std::string>{"0:B:B!", "1:c:c!"}));
    AUTOTEXTREC read;
    ASSERT_TRUE(texts.Read(1, read));
    EXPECT_EQ(read.GetSubject(), "c");

    MessageBoxCapture boxes;
    // Index 2 is past the end of two entries, so each call fails and the list stays at two.
    EXPECT_FALSE(texts.Remove(2)) << "past the end";
    EXPECT_FALSE(texts.Replace(2, Text("x", "x")));
    EXPECT_FALSE(texts.Read(2, read));
    EXPECT_EQ(Entries(texts).size(), 2u);
}

TEST_F(CannedTextsTest, ARecordOfTheWrongSizeIsReportedAndSkippedNeverRead)
{
    CCannedTexts texts(CCannedTexts::autoWrite);
    int record = -1;
    ASSERT_TRUE(texts.Append(Text("first", "1"), record));
    {
        // Records that another program, or a fault, left at other sizes.
        CWspDB file;
        // Opened straight with capacity -1 to add a 100-byte and a 3000-byte record, sizes that
        // CCannedTexts never writes.
        ASSERT_TRUE(file.Open(texts.GetPath(), CWspDB::modeOpenExisting, -1));
        const std::string shortRecord(100, 'q');
        const std::string longRecord(3000, 'r');
        ASSERT_TRUE(file.AddRecord(shortRecord.data(), 100));
        ASSERT_TRUE(file.AddRecord(longRecord.data(), 3000));
        file.Close();
    }
    ASSERT_TRUE(texts.Append(Text("last", "4"), record));
    // The two foreign records hold indexes 1 and 2, so the next append is record 3.
    EXPECT_EQ(record, 3);

    MessageBoxCapture boxes;
    EXPECT_EQ(Entries(texts), (std::vector<std::string>{"0:first:1", "3:last:4"}));
    // ReadAll skips both and shows one box naming the count and the file path.
    ASSERT_EQ(boxes.texts.size(), 1u) << "one report for the whole read";
    EXPECT_NE(boxes.texts[0].Find("2 entries of the wrong size"), -1) << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].Find(texts.GetPath()), -1) << boxes.texts[0];

    AUTOTEXTREC read = Text("kept", "kept");
    // Reading either foreign record fails and leaves read untouched. Each call shows its own box,
    // which makes two more.
    EXPECT_FALSE(texts.Read(1, read));
    EXPECT_FALSE(texts.Read(2, read));
    EXPECT_EQ(read.GetSubject(), "kept") << "nothing was read into the fields";
    EXPECT_EQ(boxes.texts.size(), 3u);
}

TEST_F(CannedTextsTest, ADamagedFileIsSetAsideOnceAndANewEmptyListTakesItsPlace)
{
    CCannedTexts texts(CCannedTexts::autoReply);
    int record = -1;
    ASSERT_TRUE(texts.Append(Text("a", "a"), record));
    ASSERT_TRUE(texts.Append(Text("b", "b"), record));
    // A count the chain does not hold.
    std::string bytes = ReadBytes(texts.GetPath());
    // The count word at offset 8 becomes 7 while the chain holds 2 records.
    const std::int32_t count = 7;
    std::memcpy(bytes.data() + 8, &count, 4);
    std::ofstream(texts.GetPath(), std::ios::binary | std::ios::trunc) << bytes;

    MessageBoxCapture boxes;
    EXPECT_TRUE(Entries(texts).empty());
    ASSERT_EQ(boxes.texts.size(), 1u);
    const std::vector<CString> kept = FilesStartingWith("AutoReply.wsd.");
    ASSERT_EQ(kept.size(), 1u);
    // The damaged file is renamed once beside the original, with .damaged- plus eight digits, a
    // dash and six digits, and its bytes unchanged; the box names the new path.
    EXPECT_TRUE(std::regex_match(kept[0], std::regex(".*/AutoReply\\.wsd\\.damaged-[0-9]{8}-[0-9]{6}")));
    EXPECT_EQ(ReadBytes(kept[0]), bytes) << "the old file is kept as it was";
    EXPECT_NE(boxes.texts[0].Find(kept[0]), -1) << boxes.texts[0];

    // The next append starts a fresh file at record 0 and shows no further box.
    ASSERT_TRUE(texts.Append(Text("new", "n"), record));
    EXPECT_EQ(Entries(texts), (std::vector<std::string>{"0:new:n"}));
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST(CannedTextsListLineTest, ShowsTheFirstLineCutToThirtyCharacters)
{
    const CString han = "\xED\x95\x9C";
    CString thirtyOneHan;
    for (int i = 0; i < 31; ++i)
        thirtyOneHan += han;
    const struct
    {
        CString text;
        CString line;
    } cases[] = {
        {CString(30, 'a'), CString(30, 'a')},
        {CString(31, 'a'), CString(30, 'a') + "..."},
        {"short\r\n" + CString(40, 'b'), "short"},
        {CString(40, 'a') + "\r\nsecond", CString(30, 'a') + "..."},
        {CString(29, 'a') + "\r\n" + CString(5, 'b'), CString(29, 'a')},
        {"\r\nbody after an empty line", "No Content"},
        {"", "No Content"},
        {thirtyOneHan, thirtyOneHan.Left(90) + "..."},
    };
    // Up to 30 characters show whole, and longer first lines are cut to 30 with ... added. The
    // count is in characters, so 31 three-byte ones keep 90 bytes. Only the text before the first
    // CRLF counts, and an empty first line shows No Content.
    for (const auto& c : cases)
        EXPECT_EQ(CCannedTexts::MakeListLine(c.text), c.line) << c.text;
}

TEST(CannedTextsListLineTest, EditorsHoldLineFeedsAndFilesCarriageReturnLineFeeds)
{
    // ToEditorText turns each CRLF into LF, and FromEditorText turns a lone LF into CRLF but
    // leaves existing pairs, so a round trip gives back the file text.
    EXPECT_EQ(CCannedTexts::ToEditorText("a\r\nb\r\n"), "a\nb\n");
    EXPECT_EQ(CCannedTexts::FromEditorText("a\nb\r\nc"), "a\r\nb\r\nc");
    EXPECT_EQ(CCannedTexts::FromEditorText(CCannedTexts::ToEditorText("x\r\n\r\ny")), "x\r\n\r\ny");
}
