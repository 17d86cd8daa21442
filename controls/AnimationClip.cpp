/*
 * Reads, checks and writes animation clips and answers frame queries for playback. A clip file is
 * a little-endian header followed by one PNG strip that holds every frame side by side.
 * LoadFromData parses the header, decodes the strip and cuts it into frames. ToData draws the
 * frames back into a strip and writes the header. Both paths check the frames with Check, and a
 * failed load empties the clip through Fail and leaves its reason in m_strError.
 */
#include "controls/AnimationClip.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <algorithm>

namespace {

constexpr char kMagic[4] = {'T', 'W', 'A', 'C'};
constexpr int kVersion = 1;
constexpr qint64 kMaxFileSize = qint64{16} * 1024 * 1024;

// Reads two bytes at offset, low byte first, so the bytes 0x34 0x12 give 0x1234. Its offsets stay
// inside the header, whose size LoadFromData checks first.
int ReadWord(const QByteArray& data, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return p[0] | (p[1] << 8);
}

qint64 ReadLong(const QByteArray& data, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return static_cast<qint64>(p[0]) | (static_cast<qint64>(p[1]) << 8) | (static_cast<qint64>(p[2]) << 16) |
           (static_cast<qint64>(p[3]) << 24);
}

void AppendWord(QByteArray& data, int value)
{
    data.append(static_cast<char>(value & 0xFF));
    data.append(static_cast<char>((value >> 8) & 0xFF));
}

// Writes the low 32 bits of value, low byte first, which is the order ReadLong reads.
void AppendLong(QByteArray& data, qint64 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        data.append(static_cast<char>((value >> shift) & 0xFF));
}

} // namespace

bool CAnimationClip::Fail(const CString& error)
{
    // Clearing first means a failed load leaves no frames from an earlier clip.
    Clear();
    m_strError = error;
    return false;
}

void CAnimationClip::Clear()
{
    m_frames.clear();
    m_size = QSize();
    // The delay falls back to 100 ms. m_strError is left alone, so the message set by Fail
    // survives the Clear inside it.
    m_delay = 100;
}

// Only the first problem found is reported, and an empty result means the frames and delay are
// usable. The first frame sets the size that every other frame must match.
CString CAnimationClip::Check(const std::vector<QImage>& frames, int delayMs) const
{
    if (frames.empty())
        return "the clip has no frames";
    if (static_cast<int>(frames.size()) > kMaxFrames)
        return StringFormat("the clip has %d frames, more than %d", static_cast<int>(frames.size()),
                            kMaxFrames);
    const QSize size = frames.front().size();
    if (size.width() < 1 || size.height() < 1 || size.width() > kMaxSide || size.height() > kMaxSide)
        return StringFormat("a frame of %d x %d pixels is outside 1 to %d", size.width(), size.height(),
                            kMaxSide);
    for (const QImage& frame : frames)
        if (frame.size() != size)
            return "the frames differ in size";
    if (delayMs < kMinDelay || delayMs > kMaxDelay)
        return StringFormat("a frame delay of %d ms is outside %d to %d", delayMs, kMinDelay, kMaxDelay);
    return {};
}

bool CAnimationClip::SetFrames(std::vector<QImage> frames, int delayMs)
{
    const CString error = Check(frames, delayMs);
    if (!error.IsEmpty())
        return Fail(error);
    m_size = frames.front().size();
    m_frames = std::move(frames);
    m_delay = delayMs;
    m_strError.Empty();
    return true;
}

bool CAnimationClip::Load(const CString& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return Fail("cannot open " + path);
    // The size is tested before readAll, so an oversized file is never read into memory.
    if (file.size() > kMaxFileSize)
        return Fail(path + " is too large for a clip");
    const QByteArray data = file.readAll();
    if (!LoadFromData(data)) {
        m_strError = path + ": " + m_strError;
        return false;
    }
    return true;
}

bool CAnimationClip::LoadFromData(const QByteArray& data)
{
    if (data.size() < kHeaderSize)
        return Fail("the clip is shorter than its header");
    if (!std::equal(kMagic, kMagic + 4, data.constData()))
        return Fail("not an animation clip");
    // The header as ToData writes it: the magic at offset 0, then 16-bit version, count, width,
    // height and delay at offsets 4 to 12. A word at offset 14 is written as 0 and not read. The
    // 32-bit PNG length sits at offset 16.
    const int version = ReadWord(data, 4);
    if (version != kVersion)
        return Fail(StringFormat("clip format version %d is not supported", version));
    const int count = ReadWord(data, 6);
    const int width = ReadWord(data, 8);
    const int height = ReadWord(data, 10);
    const int delay = ReadWord(data, 12);
    const qint64 length = ReadLong(data, 16);
    if (count < 1 || count > kMaxFrames)
        return Fail(StringFormat("a frame count of %d is outside 1 to %d", count, kMaxFrames));
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return Fail(StringFormat("a frame of %d x %d pixels is outside 1 to %d", width, height, kMaxSide));
    // The PNG must fill the rest of the data exactly, so trailing or missing bytes fail.
    if (length != data.size() - kHeaderSize)
        return Fail("the picture length does not match the file");
    QImage strip;
    if (!strip.loadFromData(reinterpret_cast<const uchar*>(data.constData()) + kHeaderSize,
                            static_cast<int>(length), "PNG"))
        return Fail("the frame picture cannot be decoded");
    // Example: with a count of 4 and 32 x 32 frames, the strip must be 128 x 32, and frame 2 is
    // cut from x = 64.
    if (strip.width() != count * width || strip.height() != height)
        return Fail(StringFormat("the frame picture is %d x %d pixels, not %d x %d", strip.width(),
                                 strip.height(), count * width, height));
    std::vector<QImage> frames;
    frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        frames.push_back(strip.copy(i * width, 0, width, height));
    // The delay is range-checked only here, by Check inside SetFrames.
    return SetFrames(std::move(frames), delay);
}

QByteArray CAnimationClip::ToData() const
{
    const CString error = Check(m_frames, m_delay);
    if (!error.IsEmpty()) {
        m_strError = error;
        return {};
    }
    const int count = GetFrameCount();
    QImage strip(count * m_size.width(), m_size.height(), QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    {
        QPainter painter(&strip);
        // Source mode copies each frame's pixels, alpha included, instead of blending them over
        // the transparent fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = 0; i < count; ++i)
            painter.drawImage(i * m_size.width(), 0, m_frames[static_cast<std::size_t>(i)]);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!strip.save(&buffer, "PNG")) {
        m_strError = "the frame picture cannot be encoded";
        return {};
    }
    QByteArray data(kMagic, 4);
    AppendWord(data, kVersion);
    AppendWord(data, count);
    AppendWord(data, m_size.width());
    AppendWord(data, m_size.height());
    AppendWord(data, m_delay);
    AppendWord(data, 0);
    AppendLong(data, png.size());
    data.append(png);
    return data;
}

bool CAnimationClip::Save(const CString& path) const
{
    const QByteArray data = ToData();
    if (data.isEmpty())
        return false;
    QFile file(QString::fromStdString(path));
    // Truncate drops any older, longer content, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        m_strError = "cannot write " + path;
        return false;
    }
    return true;
}

QImage CAnimationClip::GetFrame(int index) const
{
    // Any index outside the frames, including every index of an empty clip, gives a null image,
    // which the animation control does not paint.
    if (index < 0 || index >= GetFrameCount())
        return {};
    return m_frames[static_cast<std::size_t>(index)];
}

int CAnimationClip::FrameAt(qint64 elapsedMs, int from, int to) const
{
    if (m_frames.empty())
        return -1;
    const int last = GetFrameCount() - 1;
    from = std::clamp(from, 0, last);
    to = to < 0 ? last : std::clamp(to, from, last);
    // Negative elapsed time counts as 0. Example: with a delay of 100, from 2, to 5 and 950 ms,
    // there are 9 steps, and 9 % 4 = 1, so the result is frame 3.
    const qint64 steps = std::max<qint64>(elapsedMs, 0) / m_delay;
    return from + static_cast<int>(steps % (to - from + 1));
}
