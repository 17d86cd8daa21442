/*
 * Parses a sender's byte stream incrementally. Feed takes chunks of any size and moves through the
 * tag, header, data and fileEnd states, calling the handler as each header, data run, file end and
 * transfer end completes. m_pending carries partial tags and headers across calls, and m_remaining
 * counts the data bytes the current header still owes. Once done or failed, the reader stays in
 * that state.
 */
#include "transfercore/FileStreamReader.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether the first bytes of text agree with tag (as far as both go).
bool StartsLike(const CString& text, const char* tag, std::size_t tagLength)
{
    // Compares only the bytes both have, so a prefix of the tag that is still arriving counts as
    // agreeing.
    const std::size_t n = std::min(text.size(), tagLength);
    return text.compare(0, n, tag, n) == 0;
}

// Whether the "]}>" at end closes a header: the total-size field, "<{[TS:"
// and its digits, stands right before it. Any other "]}>" belongs to the
// file name, which may hold one.
bool ClosesHeader(const CString& text, std::size_t end)
{
    static constexpr char kTotalField[] = "<{[TS:";
    constexpr std::size_t kFieldLength = sizeof(kTotalField) - 1;
    // Walks back over the digits before the closer. For "...<{[TS:1234]}>" it stops right after
    // ':' and then checks the six bytes before that point. No digits at all still counts.
    std::size_t digits = end;
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9')
        --digits;
    return digits >= kFieldLength && text.compare(digits - kFieldLength, kFieldLength, kTotalField) == 0;
}

} // namespace

// Returns false so that callers can write return Fail(...). An empty error means the handler has
// already given its own.
bool CFileStreamReader::Fail(const CString& error)
{
    m_state = State::failed;
    m_error = error;
    m_pending.clear();
    return false;
}

bool CFileStreamReader::Feed(const char* data, std::size_t length)
{
    while (length > 0) {
        switch (m_state) {
        // Any bytes after the transfer end are ignored.
        case State::done:
            return true;
        case State::failed:
            return false;
        case State::tag: {
            // Bytes are taken one at a time so that each one can be checked against the prefixes
            // of both tags. A byte that fits neither tag fails the stream at once.
            m_pending.push_back(*data++);
            --length;
            const bool transferEnd = StartsLike(m_pending, kTransferEndTag, kTagLength);
            const bool header = StartsLike(m_pending, kFileHeaderStart, sizeof(kFileHeaderStart) - 1);
            if (transferEnd && m_pending.size() == kTagLength) {
                m_pending.clear();
                m_state = State::done;
                m_handler.OnTransferEnd();
                return true;
            }
            if (header && m_pending.size() == sizeof(kFileHeaderStart) - 1)
                m_state = State::header;
            else if (!transferEnd && !header)
                return Fail("The sender's stream holds neither a file header nor its end here");
            break;
        }
        case State::header: {
            // Take bytes up to and with the "]}>" that closes the header.
            const std::size_t before = m_pending.size();
            // Limits m_pending to kMaxHeader. Once it is full, take is 0 and the length check
            // below fails the stream.
            const std::size_t take = std::min(length, kMaxHeader - std::min(before, kMaxHeader));
            m_pending.append(data, take);
            // The search starts two bytes back so that a closer split across calls is found, for
            // example "]}" at the end of one chunk and ">" at the start of the next.
            const std::size_t from = before >= 2 ? before - 2 : 0;
            std::size_t end = m_pending.find("]}>", from);
            while (end != CString::npos && !ClosesHeader(m_pending, end))
                end = m_pending.find("]}>", end + 1);
            if (end == CString::npos) {
                data += take;
                length -= take;
                if (m_pending.size() >= kMaxHeader)
                    return Fail("The sender's file header is too long");
                break;
            }
            // Counts only this call's bytes up to the end of the closer. With before 10 and end
            // 15, the header is 18 bytes long and 8 are used. The remaining bytes stay in data for
            // the next state.
            const std::size_t used = end + 3 - before;
            data += used;
            length -= used;
            m_pending.resize(end + 3);
            CFileHeader header;
            if (!ParseFileHeader(m_pending, header))
                return Fail("The sender's file header cannot be read");
            m_pending.clear();
            m_remaining = header.fileSize;
            // A zero-size file goes straight to waiting for its file end tag.
            m_state = m_remaining > 0 ? State::data : State::fileEnd;
            if (!m_handler.OnFileBegin(header))
                return Fail({}); // the handler tells its own error
            break;
        }
        case State::data: {
            const std::size_t take = static_cast<std::size_t>(
                std::min<std::int64_t>(m_remaining, static_cast<std::int64_t>(length)));
            m_remaining -= static_cast<std::int64_t>(take);
            // The state changes before the handler is called, so the bytes after the data are read
            // as the file end tag.
            if (m_remaining == 0)
                m_state = State::fileEnd;
            const char* piece = data;
            data += take;
            length -= take;
            if (!m_handler.OnFileData(piece, take))
                return Fail({}); // the handler tells its own error
            break;
        }
        case State::fileEnd: {
            // Takes only enough bytes to complete the tag. Any mismatch means the data ran past
            // the size given in the header.
            const std::size_t take = std::min(length, kTagLength - m_pending.size());
            m_pending.append(data, take);
            data += take;
            length -= take;
            if (!StartsLike(m_pending, kFileEndTag, kTagLength))
                return Fail("The sender's file is longer than its header said");
            if (m_pending.size() == kTagLength) {
                m_pending.clear();
                m_state = State::tag;
                if (!m_handler.OnFileEnd())
                    return Fail({}); // the handler tells its own error
            }
            break;
        }
        }
    }
    // Reached after all input is used, and true unless the stream has failed.
    return m_state != State::failed;
}
