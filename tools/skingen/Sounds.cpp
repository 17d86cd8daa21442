/*
 * Synthesizes the program's short sound effects and writes each one as a mono 16-bit PCM RIFF WAVE
 * file at 22050 Hz. AddNote sums decaying sine partials into a growing sample buffer, and
 * overlapping notes add together. WriteSounds builds five buffers: four from notes, and the stamp
 * from a falling tone plus filtered noise. It passes each buffer to WriteWave, which clamps,
 * encodes and writes it, Ring.mms included.
 */
#include "SkinGen.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace skin {

namespace {

constexpr int kRate = 22050;

using Samples = std::vector<double>;

// A struck note: a few partials under an exponential decay with a short attack.
void AddNote(Samples& out, double start, double frequency, double duration, double amplitude,
             const std::vector<std::pair<double, double>>& partials = {{1, 1}}, double decay = 6)
{
    // Start and length are truncated to whole samples: a start of 0.08 gives 1764 and a length of
    // 0.35 gives 7717. The buffer grows to fit the note.
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(duration * kRate);
    if (out.size() < first + count)
        out.resize(first + count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The note ramps in over 6 ms and fades over its last 20 ms, so it neither starts nor ends
        // with a click.
        const double attack = std::min(1.0, t / 0.006);
        const double release = std::min(1.0, (duration - t) / 0.02);
        double v = 0;
        // Each partial decays faster in proportion to its ratio, and the outer factor decays
        // again. The fundamental therefore falls as exp(-decay * t): with decay 6 it is near 0.55
        // after 0.1 s.
        for (const auto& [ratio, gain] : partials)
            v += gain * std::sin(2 * std::numbers::pi * frequency * ratio * t) *
                 std::exp(-decay * ratio * t * 0.5);
        out[first + i] += amplitude * attack * release * v * std::exp(-decay * t * 0.5);
    }
}

void WriteWave(const Samples& samples, const QString& path)
{
    QByteArray pcm;
    pcm.reserve(static_cast<qsizetype>(samples.size()) * 2);
    for (double s : samples) {
        // Scaling to 32000 keeps full-scale samples just under the 16-bit limit. Each sample is
        // stored low byte first.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32000));
        pcm.append(static_cast<char>(v & 0xFF));
        pcm.append(static_cast<char>((v >> 8) & 0xFF));
    }
    auto word = [](QByteArray& b, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // The RIFF size counts the 36 header bytes after it plus the data. A byte rate of 44100 and a
    // block align of 2 follow from one 16-bit channel.
    QByteArray data("RIFF");
    word(data, static_cast<std::uint32_t>(36 + pcm.size()), 4);
    data.append("WAVEfmt ");
    word(data, 16, 4);
    word(data, 1, 2); // PCM
    word(data, 1, 2); // mono
    word(data, kRate, 4);
    word(data, kRate * 2, 4);
    word(data, 2, 2);
    word(data, 16, 2);
    data.append("data");
    word(data, static_cast<std::uint32_t>(pcm.size()), 4);
    data.append(pcm);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        Fail("cannot write " + path);
}

const std::vector<std::pair<double, double>> kChime = {{1, 1}, {2, 0.35}, {3, 0.12}};
// Unlike kChime's whole-number ratios, these partials are inharmonic.
const std::vector<std::pair<double, double>> kBell = {{1, 1}, {2.0, 0.5}, {2.76, 0.35}, {5.4, 0.15}};

} // namespace

void WriteSounds(const QString& dir)
{
    // The send window opening: a light rising arpeggio.
    Samples send;
    AddNote(send, 0.00, 523.25, 0.35, 0.28, kChime, 9);
    AddNote(send, 0.08, 659.25, 0.35, 0.26, kChime, 9);
    AddNote(send, 0.16, 783.99, 0.45, 0.26, kChime, 8);
    WriteWave(send, QDir(dir).filePath("Send.wav"));

    // A message arrives: two soft chime notes.
    Samples receive;
    AddNote(receive, 0.00, 783.99, 0.5, 0.32, kChime, 7);
    AddNote(receive, 0.15, 1046.50, 0.6, 0.30, kChime, 6);
    WriteWave(receive, QDir(dir).filePath("Receive.wav"));

    // The new-message bell: two strokes.
    Samples bell;
    AddNote(bell, 0.00, 880, 0.9, 0.22, kBell, 5);
    AddNote(bell, 0.28, 880, 0.9, 0.18, kBell, 5);
    WriteWave(bell, QDir(dir).filePath("Bell.wav"));

    // The stamp coming down: a low thump with a paper slap.
    Samples stamp(static_cast<std::size_t>(0.25 * kRate));
    // The fixed seed makes the stamp's noise, and so the file, identical on every run.
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> uniform(-1, 1);
    double filtered = 0;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // This one-pole low-pass softens the white noise, which dies at exp(-60 t), faster than
        // the thump. The thump's frequency is 140 - 240 t, so it falls to 80 Hz at 0.25 s.
        filtered = filtered * 0.7 + uniform(noise) * 0.3;
        stamp[i] = 0.55 * std::sin(2 * std::numbers::pi * (140 - 120 * t) * t) * std::exp(-t * 28) +
                   0.35 * filtered * std::exp(-t * 60);
    }
    WriteWave(stamp, QDir(dir).filePath("Stamp.wav"));

    // The private-chat ring, played in a loop: two bursts of a two-note trill and a pause (2 s).
    Samples ring(static_cast<std::size_t>(2.0 * kRate));
    // Notes start every 0.07 s, odd ones higher. The last note ends at 1.02 s, so silence fills
    // the rest of the loop.
    for (int burst = 0; burst < 2; ++burst)
        for (int n = 0; n < 6; ++n)
            AddNote(ring, burst * 0.55 + n * 0.07, n % 2 ? 987.77 : 783.99, 0.12, 0.22, kChime, 12);
    // This resize keeps the loop exactly 2 s long even if a note ran past the end.
    ring.resize(static_cast<std::size_t>(2.0 * kRate));
    WriteWave(ring, QDir(dir).filePath("Ring.mms"));
}

} // namespace skin
