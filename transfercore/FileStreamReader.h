#pragma once

#include "platform/base/String.h"
#include "transfercore/FileTransferProtocol.h"

#include <cstddef>
#include <cstdint>

// Reads the file-transfer stream however the network cuts it: a header and
// the tags are gathered across reads, and a file's bytes are told from the
// "<{[FT]}>" that follows them by counting the size its header announced, so
// file data that happens to hold a tag's text is still file data, and a read
// that carries the end of one file and the header of the next is taken apart
// correctly.
class CFileStreamReader
{
public:
    // What the stream holds, in order. A handler that returns false stops the
    // reader (Feed then returns false with the handler's own error).
    class Handler
    {
    public:
        virtual bool OnFileBegin(const CFileHeader& header) = 0;
        virtual bool OnFileData(const char* data, std::size_t length) = 0;
        virtual bool OnFileEnd() = 0;
        virtual void OnTransferEnd() = 0;

    protected:
        ~Handler() = default;
    };

    explicit CFileStreamReader(Handler& handler) : m_handler(handler) {}

    // Takes the next bytes of the stream. False once the stream broke its
    // grammar (GetError says how) or a handler stopped it; every later call
    // is ignored and returns false too. Bytes after "<{[TT]}>" are ignored.
    bool Feed(const char* data, std::size_t length);

    bool IsFailed() const { return m_state == State::failed; }
    bool IsDone() const { return m_state == State::done; }
    // Inside a file: between its header and its "<{[FT]}>".
    bool IsInFile() const { return m_state == State::data || m_state == State::fileEnd; }
    const CString& GetError() const { return m_error; }

    // A header longer than this is not taken for one.
    static constexpr std::size_t kMaxHeader = std::size_t{64} * 1024;

private:
    enum class State
    {
        tag,     // a file header or "<{[TT]}>" comes next
        header,  // inside a header, up to its "]}>"
        data,    // the current file's bytes
        fileEnd, // "<{[FT]}>" comes next
        done,
        failed,
    };

    bool Fail(const CString& error);

    Handler& m_handler;
    State m_state = State::tag;
    CString m_pending; // the tag or header read so far
    std::int64_t m_remaining = 0;
    CString m_error;
};
