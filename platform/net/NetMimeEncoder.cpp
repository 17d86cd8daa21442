/*
 * Builds a mail message with GMime from fields and parts that are set one at a time, then
 * serializes it with CRLF line ends either to memory or to a file. The setters only store values.
 * Encode reads all of them, builds a tree of GMime objects, writes it out, and then splits the
 * written text at the first empty line into m_headers and m_message. Reset clears the inputs, the
 * results and the last error, and GMime is initialised once per process when the first encoder is
 * constructed.
 */
#include "platform/net/NetMimeEncoder.h"

#include <gmime/gmime.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <system_error>

namespace {

// std::call_once makes any number of encoders, created on any threads, run g_mime_init exactly
// once.
void InitGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <typename T> struct Ref
{
    explicit Ref(T* p = nullptr) : ptr(p) {}
    ~Ref()
    {
        if (ptr)
            g_object_unref(ptr);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* ptr;
};

// Any value other than 0 or 1 selects base64, including encodingBase64 and numbers outside the
// enum.
GMimeContentEncoding ContentEncoding(int encoding)
{
    switch (encoding) {
    case CNetMimeEncoder::encoding8Bit:
        return GMIME_CONTENT_ENCODING_8BIT;
    case CNetMimeEncoder::encodingQuotedPrintable:
        return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    default:
        return GMIME_CONTENT_ENCODING_BASE64;
    }
}

// Empty text adds nothing, and a text the parser rejects is skipped without an error. The parsed
// list is appended to the message's list of this type, and the parsed list itself is then
// released.
void AddAddresses(GMimeMessage* message, GMimeAddressType type, const CString& text)
{
    if (text.IsEmpty())
        return;
    InternetAddressList* parsed = internet_address_list_parse(nullptr, text.c_str());
    if (!parsed)
        return;
    internet_address_list_append(g_mime_message_get_addresses(message, type), parsed);
    g_object_unref(parsed);
}

// "/tmp/a.pdf" gives "a.pdf", a path without a slash is returned whole, and a trailing slash gives
// an empty name.
CString BaseName(const CString& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == CString::npos ? path : CString(path.substr(slash + 1));
}

} // namespace

CNetMimeEncoder::CNetMimeEncoder()
{
    InitGMime();
}

CNetMimeEncoder::~CNetMimeEncoder() = default;

void CNetMimeEncoder::Reset()
{
    m_from.clear();
    m_to.clear();
    m_cc.clear();
    m_subject.clear();
    m_parts.clear();
    m_outputFile.clear();
    m_headers.clear();
    m_message.clear();
    m_lastError.clear();
}

int CNetMimeEncoder::SetFrom(const CString& address)
{
    m_from = address;
    return 0;
}

int CNetMimeEncoder::SetTo(const CString& addresses)
{
    m_to = addresses;
    return 0;
}

int CNetMimeEncoder::SetCc(const CString& addresses)
{
    m_cc = addresses;
    return 0;
}

int CNetMimeEncoder::SetSubject(const CString& subject)
{
    m_subject = subject;
    return 0;
}

// Growing the vector keeps the existing parts, and new parts start as text/plain with base64.
// Shrinking drops parts from the end. A count of 0 is accepted here, but Encode refuses it.
int CNetMimeEncoder::SetPartCount(int count)
{
    if (count < 0)
        return kErrBadPart;
    m_parts.resize(static_cast<std::size_t>(count));
    return 0;
}

int CNetMimeEncoder::SetPartText(int part, const CString& text)
{
    if (part < 0 || part >= static_cast<int>(m_parts.size()))
        return kErrBadPart;
    m_parts[static_cast<std::size_t>(part)].text = text;
    return 0;
}

int CNetMimeEncoder::SetPartContentType(int part, const CString& type)
{
    if (part < 0 || part >= static_cast<int>(m_parts.size()))
        return kErrBadPart;
    m_parts[static_cast<std::size_t>(part)].contentType = type;
    return 0;
}

int CNetMimeEncoder::SetPartEncoding(int part, int encoding)
{
    if (part < 0 || part >= static_cast<int>(m_parts.size()))
        return kErrBadPart;
    m_parts[static_cast<std::size_t>(part)].encoding = encoding;
    return 0;
}

// A non-empty path wins in Encode: the part's text, content type and encoding are then ignored.
int CNetMimeEncoder::SetPartFile(int part, const CString& path)
{
    if (part < 0 || part >= static_cast<int>(m_parts.size()))
        return kErrBadPart;
    m_parts[static_cast<std::size_t>(part)].file = path;
    return 0;
}

int CNetMimeEncoder::SetOutputFile(const CString& path)
{
    m_outputFile = path;
    return 0;
}

int CNetMimeEncoder::Encode()
{
    // The results are cleared first, so after a failure GetHeaders and GetMessage are empty and
    // only GetLastError holds text.
    m_headers.clear();
    m_message.clear();
    m_lastError.clear();
    if (m_parts.empty()) {
        m_lastError = "The message has no part.";
        return kErrBadPart;
    }

    Ref<GMimeMessage> message(g_mime_message_new(TRUE));
    AddAddresses(message.ptr, GMIME_ADDRESS_TYPE_FROM, m_from);
    AddAddresses(message.ptr, GMIME_ADDRESS_TYPE_TO, m_to);
    AddAddresses(message.ptr, GMIME_ADDRESS_TYPE_CC, m_cc);
    g_mime_message_set_subject(message.ptr, m_subject.c_str(), "utf-8");
    // The Date header is the local time at the moment of encoding.
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message.ptr, now);
    g_date_time_unref(now);

    std::vector<GMimeObject*> objects; // each owned until handed on
    bool failed = false;
    for (const Part& part : m_parts) {
        if (!part.file.IsEmpty()) {
            GError* error = nullptr;
            GMimeStream* stream = g_mime_stream_fs_open(part.file.c_str(), O_RDONLY, 0, &error);
            if (!stream) {
                m_lastError = "The file " + part.file + " cannot be attached: " +
                              CString(error ? error->message : std::system_category().message(errno));
                if (error)
                    g_error_free(error);
                // Encoding stops at the first file that cannot be opened, and the objects built so
                // far are released below.
                failed = true;
                break;
            }
            GMimeDataWrapper* content =
                g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
            g_object_unref(stream);
            // An attachment is always application/octet-stream in base64, whatever content type or
            // encoding its part was given.
            GMimePart* attachment = g_mime_part_new_with_type("application", "octet-stream");
            g_mime_part_set_content(attachment, content);
            g_object_unref(content);
            g_mime_object_set_disposition(GMIME_OBJECT(attachment), "attachment");
            g_mime_part_set_filename(attachment, BaseName(part.file).c_str());
            g_mime_part_set_content_encoding(attachment, GMIME_CONTENT_ENCODING_BASE64);
            objects.push_back(GMIME_OBJECT(attachment));
            continue;
        }
        // Only the subtype of the content type is used, and the main type is always text. For
        // example, "text/html" gives "html", and a type without a slash gives "plain".
        const std::size_t slash = part.contentType.find('/');
        const CString subtype =
            slash == CString::npos ? CString("plain") : part.contentType.substr(slash + 1);
        GMimeTextPart* text = g_mime_text_part_new_with_subtype(subtype.c_str());
        g_mime_text_part_set_text(text, part.text.c_str());
        g_mime_part_set_content_encoding(GMIME_PART(text), ContentEncoding(part.encoding));
        objects.push_back(GMIME_OBJECT(text));
    }
    if (failed) {
        for (GMimeObject* object : objects)
            g_object_unref(object);
        return kErrFile;
    }
    // A single part becomes the message body directly. Several parts go into multipart/mixed in
    // the order of m_parts, and each container takes its own reference before ours is dropped.
    if (objects.size() == 1) {
        g_mime_message_set_mime_part(message.ptr, objects.front());
        g_object_unref(objects.front());
    } else {
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        for (GMimeObject* object : objects) {
            g_mime_multipart_add(mixed, object);
            g_object_unref(object);
        }
        g_mime_message_set_mime_part(message.ptr, GMIME_OBJECT(mixed));
        g_object_unref(mixed);
    }

    GMimeFormatOptions* options = g_mime_format_options_new();
    // DOS newline format makes every line end in "\r\n".
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GMimeStream* out = nullptr;
    if (!m_outputFile.IsEmpty()) {
        GError* error = nullptr;
        // An existing file is truncated, and a new one is readable by its owner only.
        out = g_mime_stream_fs_open(m_outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600, &error);
        if (!out) {
            m_lastError = "The message file " + m_outputFile + " cannot be written: " +
                          CString(error ? error->message : std::system_category().message(errno));
            if (error)
                g_error_free(error);
            g_mime_format_options_free(options);
            return kErrFile;
        }
    } else {
        out = g_mime_stream_mem_new();
    }
    const gint64 written = g_mime_object_write_to_stream(GMIME_OBJECT(message.ptr), options, out);
    // Flushing puts the file's content on disk before it is reopened below to find the headers.
    const bool flushed = g_mime_stream_flush(out) == 0;
    g_mime_format_options_free(options);
    if (written < 0 || !flushed) {
        m_lastError = "The message could not be written: " + CString(std::system_category().message(errno));
        g_object_unref(out);
        return kErrFile;
    }

    // The header block runs to the first empty line.
    CString start;
    if (m_outputFile.IsEmpty()) {
        GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
        start.assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
    } else {
        // In file mode only the first 64 KiB are read back. If no empty line falls within them,
        // m_headers gets all of that text.
        char buffer[64 * 1024];
        GMimeStream* in = g_mime_stream_fs_open(m_outputFile.c_str(), O_RDONLY, 0, nullptr);
        // If the file cannot be reopened, start stays empty, so m_headers is empty while Encode
        // still returns 0.
        if (in) {
            const gssize n = g_mime_stream_read(in, buffer, sizeof buffer);
            if (n > 0)
                start.assign(buffer, static_cast<std::size_t>(n));
            g_object_unref(in);
        }
    }
    g_object_unref(out);
    // For "From: a\r\nTo: b\r\n\r\nbody", blank is 14: the headers are the first 16 characters,
    // keeping the last header's own "\r\n", and the body starts at 18.
    const std::size_t blank = start.find("\r\n\r\n");
    if (blank == CString::npos) {
        m_headers = start;
        return 0;
    }
    m_headers = start.substr(0, blank + 2);
    if (m_outputFile.IsEmpty())
        m_message = start.substr(blank + 4);
    return 0;
}
