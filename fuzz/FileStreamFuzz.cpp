// The file-transfer stream as a receiver reads it, cut into reads the way the
// network may cut it. The first byte of the input picks the cuts, the rest is
// the stream. Read whole and read in pieces it must say the same; no file
// gets more bytes than its header announced, and a name that is stored is a
// bare name inside the download folder.
#include "FuzzInput.h"

#include "transfercore/DownloadFileName.h"
#include "transfercore/FileStreamReader.h"

#include <cstdlib>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

class Recorder : public CFileStreamReader::Handler
{
public:
    bool OnFileBegin(const CFileHeader& header) override
    {
        Require(!m_inFile && header.fileSize >= 0);
        const CString path = GetDownloadPath("/down", header.name);
        Require(path.IsEmpty() || (path.Left(6) == "/down/" && path.Mid(6).Find('/') < 0 &&
                                   path.Mid(6) != "." && path.Mid(6) != ".."));
        m_inFile = true;
        m_left = header.fileSize;
        events += "B" + header.name + ":" + std::to_string(header.fileSize) + ";";
        return true;
    }
    bool OnFileData(const char* data, std::size_t length) override
    {
        Require(m_inFile && length > 0 && static_cast<std::int64_t>(length) <= m_left);
        m_left -= static_cast<std::int64_t>(length);
        events.append(data, length);
        return true;
    }
    bool OnFileEnd() override
    {
        Require(m_inFile && m_left == 0);
        m_inFile = false;
        events += "E;";
        return true;
    }
    void OnTransferEnd() override
    {
        Require(!m_inFile);
        events += "T;";
    }

    std::string events;

private:
    bool m_inFile = false;
    std::int64_t m_left = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t cut = 1 + data[0] % 13;
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    Recorder whole;
    CFileStreamReader wholeReader(whole);
    const bool wholeOk = wholeReader.Feed(stream, length);

    Recorder pieces;
    CFileStreamReader piecesReader(pieces);
    bool piecesOk = true;
    for (std::size_t at = 0; at < length && piecesOk; at += cut)
        piecesOk = piecesReader.Feed(stream + at, std::min(cut, length - at));
    if (length == 0)
        piecesOk = piecesReader.Feed(stream, 0);

    Require(wholeOk == piecesOk && wholeReader.IsDone() == piecesReader.IsDone() &&
            wholeReader.IsFailed() == piecesReader.IsFailed());
    if (!wholeReader.IsFailed())
        Require(whole.events == pieces.events);
    return 0;
}
