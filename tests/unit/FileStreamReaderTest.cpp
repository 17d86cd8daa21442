/*
 * Checks the header text and the reader's callbacks against streams built by the test itself.
 * Recorder collects every callback the reader makes, and Stream builds a full transfer from name
 * and content pairs. One test fixes the header layout and its parsing rules. One feeds the same
 * stream in many cut sizes and expects the same files back. One checks that malformed streams stop
 * the reader for good.
 */
#include "transfercore/FileStreamReader.h"
#include "transfercore/FileTransferProtocol.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// The receiver's reading of the file-transfer stream, however the network
// cuts it into reads.
namespace {

// Keeps every callback in arrival order, and each handler returns true so the reader keeps going.
struct Recorder : CFileStreamReader::Handler
{
    bool OnFileBegin(const CFileHeader& header) override
    {
        // Each header opens a new entry with empty content that later data is appended to.
        files.push_back({header.name, {}});
        headers.push_back(header);
        return true;
    }
    bool OnFileData(const char* data, std::size_t length) override
    {
        // files.back() relies on the reader calling OnFileBegin before any data for that file.
        files.back().second.append(data, length);
        return true;
    }
    bool OnFileEnd() override
    {
        ++ends;
        return true;
    }
    void OnTransferEnd() override { ++transferEnds; }

    std::vector<std::pair<std::string, std::string>> files;
    std::vector<CFileHeader> headers;
    int ends = 0;
    int transferEnds = 0;
};

// Every header carries its own file's size plus the file count and byte total of the whole
// transfer. For {"a","xy"},{"b",""} each header says 2 files and 2 bytes, and the stream is
// header, xy, FT tag, header, FT tag, TT tag.
std::string Stream(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::int64_t total = 0;
    for (const auto& f : files)
        total += static_cast<std::int64_t>(f.second.size());
    std::string stream;
    for (const auto& f : files)
        stream += MakeFileHeader(f.first, static_cast<std::int64_t>(f.second.size()),
                                 static_cast<int>(files.size()), total) +
                  f.second + kFileEndTag;
    return stream + kTransferEndTag;
}

TEST(FileStreamReaderTest, HeaderHasTheFixedLayout)
{
    // The fields appear in a fixed order as name, file size, file count and total size, with no
    // escaping of spaces in the name.
    EXPECT_EQ(MakeFileHeader("a b.txt", 5000, 3, 6000000000LL),
              "<{[FN:a b.txt<{[FS:5000<{[TN:3<{[TS:6000000000]}>");
    CFileHeader header;
    // The name holds a copy of the size marker, and the test expects the name to run up to the
    // last size field, so the name stays "x<{[FS:y".
    ASSERT_TRUE(ParseFileHeader("<{[FN:x<{[FS:y<{[FS:7<{[TN:2<{[TS:9]}>", header));
    EXPECT_EQ(header.name, "x<{[FS:y");
    EXPECT_EQ(header.fileSize, 7);
    EXPECT_EQ(header.fileCount, 2);
    EXPECT_EQ(header.totalSize, 9);
    // The rejected headers have an empty size, a negative size, no size field at all, and no
    // closing "]}>".
    for (const char* bad : {"<{[FN:x<{[FS:<{[TN:2<{[TS:9]}>", "<{[FN:x<{[FS:-1<{[TN:2<{[TS:9]}>",
                            "<{[FN:x<{[TN:2<{[TS:9]}>", "<{[FN:x<{[FS:1<{[TN:2<{[TS:9"})
        EXPECT_FALSE(ParseFileHeader(bad, header)) << bad;
}

// Files whose bytes hold the tags themselves, an empty file, a file that
// ends in what looks like a header and a name that holds the header's
// closing "]}>": fed whole, byte by byte and in random cuts, they come out
// the same.
TEST(FileStreamReaderTest, FilesSurviveEveryWayOfCuttingTheStream)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty", ""},
        {"tags.bin", std::string("<{[FT]}><{[TT]}>") + "x<{[FN:y<{[FS:1<{[TN:1<{[TS:1]}>"},
        {"one", "Z"},
        {"tail", std::string(3000, 'q') + "<{[FT]}>"},
        {"odd]}>name]}>", "kept"},
    };
    const std::string stream = Stream(files);
    // The fixed seed makes the random cuts repeat on every run.
    std::mt19937 random(7);
    // A cut of 0 feeds the whole stream at once and a positive cut is a fixed chunk size. Sizes 7,
    // 8 and 9 sit around the 8-byte end tags, and -1 picks random sizes.
    for (const int cut : {0, 1, 2, 7, 8, 9, 100, -1}) {
        Recorder recorder;
        CFileStreamReader reader(recorder);
        std::size_t at = 0;
        while (at < stream.size()) {
            // Random chunks run from 1 to 40 bytes, so tags and headers are split at many
            // different points.
            std::size_t n = cut == 0  ? stream.size()
                            : cut > 0 ? static_cast<std::size_t>(cut)
                                      : random() % 40 + 1;
            // The last chunk is clamped so that it never reads past the end of the stream.
            n = std::min(n, stream.size() - at);
            ASSERT_TRUE(reader.Feed(stream.data() + at, n)) << reader.GetError();
            at += n;
        }
        EXPECT_TRUE(reader.IsDone());
        EXPECT_EQ(recorder.files, files) << "cut " << cut;
        EXPECT_EQ(recorder.ends, static_cast<int>(files.size()));
        EXPECT_EQ(recorder.transferEnds, 1);
        // Every header must report the total file count, not a running count.
        EXPECT_EQ(recorder.headers.back().fileCount, static_cast<int>(files.size()));
    }
}

TEST(FileStreamReaderTest, StreamsThatBreakTheGrammarStopTheReader)
{
    const struct
    {
        std::string stream;
        std::string why;
    } cases[] = {
        {"garbage", "data before any header"},
        {MakeFileHeader("a", 2, 1, 2) + "abc<{[FT]}><{[TT]}>", "more data than announced"},
        {"<{[FN:a<{[FS:x<{[TN:1<{[TS:1]}>", "a size that is no number"},
        {"<{[FN:" + std::string(CFileStreamReader::kMaxHeader, 'n'), "a header without end"},
    };
    // Each case gets a fresh reader so one failure cannot leak into the next case.
    for (const auto& c : cases) {
        Recorder recorder;
        CFileStreamReader reader(recorder);
        EXPECT_FALSE(reader.Feed(c.stream.data(), c.stream.size())) << c.why;
        EXPECT_TRUE(reader.IsFailed()) << c.why;
        EXPECT_FALSE(reader.GetError().IsEmpty()) << c.why;
        // After a failure, even a valid transfer end tag is refused and no transfer end is
        // reported.
        EXPECT_FALSE(reader.Feed("<{[TT]}>", 8)) << c.why;
        EXPECT_EQ(recorder.transferEnds, 0) << c.why;
    }
}

} // namespace
