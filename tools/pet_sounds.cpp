// Makes the office pet's sounds from code: thirteen meows of a cat and three barks of a
// small dog, the same samples on every run. The build runs it and bundles its output as the
// resources ":/assets/sounds/..." (see vek_office/shell/CMakeLists.txt):
//
//     vek_pet_sounds <output folder> [--sheet <picture.png>]
//
// writes sounds/meow1.wav ... sounds/meow13.wav and sounds/bark1.wav ... sounds/bark3.wav
// (16 kHz mono 16-bit PCM), sounds/LICENSE.md and pet_sounds.qrc there. With --sheet it
// also draws each sound's spectrogram (0 to 8 kHz, a line every kilohertz) over its
// waveform (a tick every 0.1 s) into one picture, the meows first, then the barks, left to
// right and top to bottom: nobody can listen at build time, so look at it after a change.
//
// A voice here is a sum of the harmonics of a gliding pitch, each weighted by the
// resonances of the mouth (formants) as it opens and closes, under a loudness envelope,
// with a little breath or rasp from filtered noise.

#include "tools/art_kit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr int kRate = 16000;
constexpr double kTop = 7000; // no harmonic above this, clear of the 8 kHz limit
constexpr double kPeak = 0.89; // every sound is scaled to this peak (about -1 dB)

using Samples = std::vector<double>;

double smooth(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// From a to b along u in 0..1, easing in and out.
double glide(double a, double b, double u)
{
    return a + (b - a) * (1 - std::cos(M_PI * std::clamp(u, 0.0, 1.0))) / 2;
}

double white(std::uint32_t seed, int i)
{
    return art::rnd(seed, std::uint32_t(i)) * 2 - 1;
}

// Noise that wanders slowly: one new value per unit of x, eased between.
double drift(std::uint32_t seed, double x)
{
    const int i = int(std::floor(x));
    return glide(white(seed, i), white(seed, i + 1), x - i);
}

// A resonance of the mouth: its centre and width in Hz and how strongly it passes.
struct Formant {
    double at, width, gain;
};
using Mouth = std::span<const Formant>;

double pass(double f, Mouth mouth)
{
    double g = 0;
    for (const Formant &m : mouth) {
        const double d = (f - m.at) / (m.width / 2);
        g += m.gain / (1 + d * d);
    }
    return g;
}

// One sample of a voice: the harmonics of the pitch f0 at the given phase, falling off by
// tilt and passed through the mouth.
double voice(double phase, double f0, double tilt, Mouth mouth)
{
    double s = 0;
    for (int k = 1; k * f0 < kTop; ++k)
        s += std::sin(k * phase) * pass(k * f0, mouth) / std::pow(k, tilt);
    return s;
}

// A band-pass for noise (constant peak gain) whose centre may move from sample to sample.
class Band {
public:
    double operator()(double x, double centre, double q)
    {
        const double w = 2 * M_PI * centre / kRate, alpha = std::sin(w) / (2 * q);
        const double y = (alpha * x - alpha * m_x2 + 2 * std::cos(w) * m_y1 - (1 - alpha) * m_y2) / (1 + alpha);
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// Scales to the common peak and fades the first and last 4 ms, so nothing clicks.
void finish(Samples &s)
{
    double top = 0;
    for (double v : s)
        top = std::max(top, std::abs(v));
    const int fade = kRate / 250;
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const double edge = std::min(1.0, std::min(i, n - 1 - i) / double(fade));
        s[i] *= (top > 0 ? kPeak / top : 0) * edge;
    }
}

// ---------------------------------------------------------------------------------------
// The cat: "m", then the mouth opens to "e-a" while the pitch climbs, then closes to "ow"
// while it falls.

struct Meow {
    double length; // seconds
    double pitch;  // Hz at the start
    double peak;   // the highest pitch, times the start
    double peakAt; // where the pitch peaks, 0..1 of the length
    double end;    // the last pitch, times the start
    double open;   // how wide the mouth opens, 0..1
    double trill;  // seconds of a rolled "mrr" before the vowel
    double breath; // noise in the voice
};

const Meow kMeows[] = {
    // length pitch peak  peakAt end   open  trill breath
    {0.62, 560, 1.45, 0.38, 0.80, 0.85, 0.00, 0.05}, // a plain meow
    {0.40, 720, 1.30, 0.65, 1.05, 0.55, 0.00, 0.04}, // a short mew that ends high
    {0.95, 520, 1.60, 0.30, 0.65, 1.00, 0.00, 0.07}, // a long plea
    {0.55, 640, 1.25, 0.30, 0.70, 0.70, 0.10, 0.05}, // "mrrow"
    {0.34, 820, 1.15, 0.80, 1.10, 0.40, 0.00, 0.03}, // a tiny rising chirp
    {0.78, 480, 1.70, 0.45, 0.75, 0.95, 0.00, 0.06}, // a wide, swooping one
    {1.10, 600, 1.40, 0.25, 0.55, 0.90, 0.00, 0.09}, // a long yowl that sinks
    {0.50, 700, 1.35, 0.50, 0.85, 0.65, 0.06, 0.04}, // a quick "mrew"
    {0.72, 540, 1.20, 0.60, 0.90, 0.80, 0.16, 0.06}, // a trill, then a meow
    {0.45, 900, 1.10, 0.35, 0.80, 0.50, 0.00, 0.03}, // a high kitten's mew
    {0.85, 460, 1.55, 0.55, 0.70, 1.00, 0.00, 0.10}, // a low, demanding one
    {0.38, 620, 1.40, 0.30, 1.00, 0.60, 0.08, 0.04}, // a chirrup
    {0.66, 760, 1.25, 0.42, 0.60, 0.75, 0.00, 0.05}, // a bright meow that drops
};

Samples meow(const Meow &m, std::uint32_t seed)
{
    const int n = int(m.length * kRate);
    Samples out(n);
    Band breath, breath2; // two in a row: a narrower band
    double phase = 0;
    // The mouth starts to open after the "m" (and the trill), is widest a little after the
    // pitch peaks and then closes most of the way.
    const double opens = 0.08 + m.trill / m.length;
    const double widest = std::max(m.peakAt, opens + 0.15);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate, x = double(i) / n;
        const double rise = x < m.peakAt ? glide(1, m.peak, x / m.peakAt)
                                         : glide(m.peak, m.end, (x - m.peakAt) / (1 - m.peakAt));
        const double f0 = m.pitch * rise * (1 + 0.012 * std::sin(2 * M_PI * 6 * t) + 0.015 * drift(seed, t * 30));
        phase += 2 * M_PI * f0 / kRate;

        const double closing = smooth((x - widest) / (1 - widest));
        const double o = smooth((x - opens) / (widest - opens)) * (1 - 0.75 * closing);
        const double f1 = 700 + 900 * m.open * o;
        const double f2 = x < widest ? 2700 - 800 * o : 1900 - 800 * closing;
        const double f3 = 3900 - 400 * closing;
        const double oral = 0.15 + 0.85 * o;
        const std::array<Formant, 4> mouth{{{f1, 260, oral}, {f2, 340, 0.7 * oral}, {f3, 500, 0.3 * oral}, {350, 200, 1.2 * (1 - o)}}};

        // The trill rolls the loudness 28 times a second and fades out into the vowel.
        const double roll = m.trill > 0 ? 0.9 * (1 - smooth((t - 0.6 * m.trill) / (0.4 * m.trill))) : 0;
        const double loud = smooth(t / 0.035) * (1 - smooth((x - 0.7) / 0.3) * 0.97) * (0.3 + 0.7 * o) *
                            (1 - roll * (0.5 + 0.5 * std::sin(2 * M_PI * 28 * t)));
        const double air = breath2(breath(white(seed, i), f2, 3), f2, 3) * m.breath * 6 * (0.4 + x);
        out[i] = loud * (voice(phase, f0, 1.0, mouth) + air);
    }
    finish(out);
    return out;
}

// ---------------------------------------------------------------------------------------
// The small dog: each yap starts with a burst of noise, jumps to its pitch and falls, with
// a rasp of pulsed noise and a growl an octave below.

struct Yap {
    double at;     // seconds from the start of the sound
    double length; // seconds
    double pitch;  // Hz at its top
    double rough;  // 0..1
};

struct Bark {
    double length;
    std::vector<Yap> yaps;
};

const Bark kBarks[] = {
    {0.36, {{0.0, 0.26, 800, 0.35}}},                                              // one sharp yap
    {0.62, {{0.0, 0.19, 720, 0.30}, {0.30, 0.22, 860, 0.45}}},                     // yap-yap
    {0.85, {{0.0, 0.15, 940, 0.25}, {0.25, 0.15, 990, 0.30}, {0.50, 0.22, 900, 0.40}}}, // three yips
};

void yap(Samples &out, const Yap &y, std::uint32_t seed)
{
    Band rasp;
    double phase = 0;
    const Formant growl{500, 600, 1}; // the throat under the yap, an octave down
    const int from = int(y.at * kRate), n = int(y.length * kRate);
    for (int i = 0; i < n && from + i < int(out.size()); ++i) {
        const double u = double(i) / kRate, x = double(i) / n;
        const double rise = x < 0.15 ? glide(0.8, 1, x / 0.15) : glide(1, 0.62, (x - 0.15) / 0.85);
        const double f0 = y.pitch * rise * (1 + 0.03 * y.rough * drift(seed, u * 120));
        phase += 2 * M_PI * f0 / kRate;

        const double o = smooth(x / 0.1) * (1 - 0.6 * smooth((x - 0.5) / 0.5));
        const double f2 = 1700 + 300 * o;
        const std::array<Formant, 3> mouth{{{800 + 700 * o, 400, 1}, {f2, 500, 0.8}, {3000, 700, 0.35}}};

        const double loud = smooth(u / 0.008) * std::exp(-3 * std::max(0.0, x - 0.1)) * (1 - smooth((x - 0.7) / 0.3));
        const double pulse = 0.5 + 0.5 * std::cos(phase);
        const double body = voice(phase, f0, 0.7, mouth) + y.rough * 0.6 * voice(phase / 2, f0 / 2, 1.0, Mouth(&growl, 1));
        const double air = rasp(white(seed, i), f2, 1.2) * y.rough * 2.5 * pulse;
        const double burst = white(seed + 1, i) * std::exp(-u / 0.006) * 0.4;
        out[from + i] += loud * (body + air) + burst;
    }
}

Samples bark(const Bark &b, std::uint32_t seed)
{
    Samples out(int(b.length * kRate));
    for (const Yap &y : b.yaps)
        yap(out, y, seed++);
    finish(out);
    return out;
}

// ---------------------------------------------------------------------------------------
// Files

QByteArray wav(const Samples &s)
{
    QByteArray out;
    const auto le = [&out](quint32 v, int bytes) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, bytes);
    };
    const quint32 data = quint32(s.size() * 2);
    out += "RIFF";
    le(36 + data, 4);
    out += "WAVEfmt ";
    le(16, 4);
    le(1, 2); // PCM
    le(1, 2); // mono
    le(kRate, 4);
    le(kRate * 2, 4);
    le(2, 2);
    le(16, 2);
    out += "data";
    le(data, 4);
    for (double v : s) {
        const auto q = qint16(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        le(quint16(q), 2);
    }
    return out;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The spectrogram and waveform of every sound, four to a row.
QImage sheet(const std::vector<Samples> &sounds)
{
    constexpr int kWin = 512, kHop = 64; // 32 ms windows every 4 ms
    constexpr int kCellW = 300, kSpecH = 200, kWaveH = 60, kGap = 8, kCols = 4;
    const int rows = int(sounds.size() + kCols - 1) / kCols;
    QImage img(kCols * (kCellW + kGap) + kGap, rows * (kSpecH + kWaveH + kGap) + kGap, QImage::Format_RGB32);
    img.fill(QColor(40, 40, 46));
    std::vector<double> cosT(kWin * kWin / 2), sinT(kWin * kWin / 2), hann(kWin);
    for (int k = 0; k < kWin / 2; ++k)
        for (int j = 0; j < kWin; ++j) {
            cosT[k * kWin + j] = std::cos(2 * M_PI * k * j / kWin);
            sinT[k * kWin + j] = std::sin(2 * M_PI * k * j / kWin);
        }
    for (int j = 0; j < kWin; ++j)
        hann[j] = 0.5 - 0.5 * std::cos(2 * M_PI * j / (kWin - 1));

    QPainter p(&img);
    for (size_t s = 0; s < sounds.size(); ++s) {
        const Samples &snd = sounds[s];
        const int x0 = kGap + int(s % kCols) * (kCellW + kGap), y0 = kGap + int(s / kCols) * (kSpecH + kWaveH + kGap);
        p.fillRect(x0, y0, kCellW, kSpecH + kWaveH, Qt::black);
        for (int col = 0; col < kCellW; ++col) {
            const int start = col * kHop - kWin / 2;
            if (start >= int(snd.size()))
                break;
            std::array<double, kWin / 2> mag{};
            for (int k = 0; k < kWin / 2; ++k) {
                double re = 0, im = 0;
                for (int j = 0; j < kWin; ++j) {
                    const int at = start + j;
                    const double v = at >= 0 && at < int(snd.size()) ? snd[at] * hann[j] : 0;
                    re += v * cosT[k * kWin + j];
                    im -= v * sinT[k * kWin + j];
                }
                mag[k] = std::sqrt(re * re + im * im) / (kWin / 4);
            }
            for (int r = 0; r < kSpecH; ++r) {
                const int k = std::min(kWin / 2 - 1, (kSpecH - 1 - r) * (kWin / 2) / kSpecH);
                const double db = 20 * std::log10(mag[k] + 1e-9);
                const double v = std::clamp((db + 80) / 80, 0.0, 1.0);
                img.setPixelColor(x0 + col, y0 + r,
                                  QColor(int(255 * std::min(1.0, v * 1.6)), int(255 * std::clamp(v * 1.6 - 0.6, 0.0, 1.0)),
                                         int(255 * std::clamp(0.5 - std::abs(v - 0.35) * 1.5, 0.0, 1.0))));
            }
        }
        p.setPen(QColor(255, 255, 255, 60));
        for (int khz = 1; khz < 8; ++khz) {
            const int y = y0 + kSpecH - khz * kSpecH / 8;
            p.drawLine(x0, y, x0 + kCellW - 1, y);
        }
        const int mid = y0 + kSpecH + kWaveH / 2;
        p.setPen(QColor(120, 200, 255));
        for (int col = 0; col < kCellW; ++col) {
            double lo = 0, hi = 0;
            for (int j = col * kHop; j < (col + 1) * kHop && j < int(snd.size()); ++j) {
                lo = std::min(lo, snd[j]);
                hi = std::max(hi, snd[j]);
            }
            p.drawLine(x0 + col, mid - int(hi * kWaveH / 2), x0 + col, mid - int(lo * kWaveH / 2));
        }
        p.setPen(QColor(255, 255, 255, 140));
        for (int tick = 0; tick * kRate / 10 / kHop < kCellW; ++tick) {
            const int x = x0 + tick * kRate / 10 / kHop;
            p.drawLine(x, y0 + kSpecH + kWaveH - 6, x, y0 + kSpecH + kWaveH - 1);
        }
    }
    return img;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && !(args.size() == 4 && args.at(2) == QStringLiteral("--sheet"))) {
        QTextStream(stderr) << "usage: vek_pet_sounds <output folder> [--sheet <picture.png>]\n";
        return 2;
    }
    const QString out = args.at(1);
    if (!QDir().mkpath(out + QStringLiteral("/sounds")))
        return 1;

    std::vector<Samples> sounds;
    QStringList files;
    int n = 0;
    for (const Meow &m : kMeows) {
        sounds.push_back(meow(m, art::seedOf(QStringLiteral("meow")) + std::uint32_t(++n) * 7919U));
        files.append(QStringLiteral("sounds/meow%1.wav").arg(n));
    }
    n = 0;
    for (const Bark &b : kBarks) {
        sounds.push_back(bark(b, art::seedOf(QStringLiteral("bark")) + std::uint32_t(++n) * 7919U));
        files.append(QStringLiteral("sounds/bark%1.wav").arg(n));
    }
    for (size_t i = 0; i < sounds.size(); ++i)
        if (!write(out + QLatin1Char('/') + files.at(qsizetype(i)), wav(sounds[i])))
            return 1;

    if (!write(out + QStringLiteral("/sounds/LICENSE.md"),
               "The pet's sounds in this folder (meow1.wav to meow13.wav, bark1.wav to bark3.wav) are\n"
               "synthesised by tools/pet_sounds.cpp of Vekmora at build time: original work of the project,\n"
               "no recordings, dedicated to the public domain under CC0 1.0 Universal\n"
               "(https://creativecommons.org/publicdomain/zero/1.0/).\n"))
        return 1;
    files.append(QStringLiteral("sounds/LICENSE.md"));

    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/assets\">\n");
    for (const QString &f : std::as_const(files))
        qrc += QStringLiteral("    <file>") + f + QStringLiteral("</file>\n");
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    if (!write(out + QStringLiteral("/pet_sounds.qrc"), qrc.toUtf8()))
        return 1;

    if (args.size() == 4 && !sheet(sounds).save(args.at(3), "PNG"))
        return 1;
    return 0;
}
