// Compares two folders of gallery pictures pixel by pixel: for every PNG of the first
// folder, how many pixels differ in the picture of the same name in the second, and the
// largest difference of one colour channel (0 to 255). A picture that is missing on either
// side or has another size counts as different.
//
//   vek_gallery_diff DIR_A DIR_B [--tolerance N]
//
// Pixels whose channels differ by at most N (default 0) count as anti-aliasing noise.
// Exit status: 0 when no picture differs beyond the tolerance, 1 when one does, 2 on a
// wrong command line.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Difference {
    qint64 pixels = 0;    // pixels with any channel apart
    qint64 beyond = 0;    // pixels with a channel apart by more than the tolerance
    int largest = 0;      // the largest channel difference
};

Difference compare(const QImage &a, const QImage &b, int tolerance)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x], q = lineB[x];
            if (p == q)
                continue;
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            ++d.pixels;
            if (most > tolerance)
                ++d.beyond;
            d.largest = std::max(d.largest, most);
        }
    }
    return d;
}

QStringList pictures(const QDir &dir)
{
    return dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int tolerance = 0;
    const qsizetype at = args.indexOf(QStringLiteral("--tolerance"));
    if (at >= 0) {
        bool ok = false;
        tolerance = at + 1 < args.size() ? args.at(at + 1).toInt(&ok) : -1;
        if (!ok || tolerance < 0 || tolerance > 255) {
            std::fprintf(stderr, "--tolerance wants a number from 0 to 255\n");
            return 2;
        }
        args.remove(at, 2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vek_gallery_diff DIR_A DIR_B [--tolerance N]\n");
        return 2;
    }
    const QDir dirA(args.at(0)), dirB(args.at(1));
    if (!dirA.exists() || !dirB.exists()) {
        std::fprintf(stderr, "no such folder: %s\n", qPrintable(dirA.exists() ? dirB.path() : dirA.path()));
        return 2;
    }

    const QStringList namesA = pictures(dirA), namesB = pictures(dirB);
    int same = 0, noise = 0, different = 0;
    for (const QString &name : namesA) {
        const QByteArray shown = name.toUtf8();
        if (!namesB.contains(name)) {
            std::printf("%s: only in %s\n", shown.constData(), qPrintable(dirA.path()));
            ++different;
            continue;
        }
        const QImage a = QImage(dirA.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const QImage b = QImage(dirB.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        if (a.isNull() || b.isNull()) {
            std::printf("%s: cannot be read\n", shown.constData());
            ++different;
            continue;
        }
        if (a.size() != b.size()) {
            std::printf("%s: size %dx%d against %dx%d\n", shown.constData(), a.width(), a.height(), b.width(),
                        b.height());
            ++different;
            continue;
        }
        const Difference d = compare(a, b, tolerance);
        std::printf("%s: %lld of %lld pixels differ, largest channel difference %d", shown.constData(),
                    static_cast<long long>(d.pixels), static_cast<long long>(a.width()) * a.height(), d.largest);
        if (d.beyond > 0) {
            std::printf(", %lld beyond the tolerance\n", static_cast<long long>(d.beyond));
            ++different;
        } else {
            std::printf("\n");
            ++(d.pixels > 0 ? noise : same);
        }
    }
    for (const QString &name : namesB)
        if (!namesA.contains(name)) {
            std::printf("%s: only in %s\n", name.toUtf8().constData(), qPrintable(dirB.path()));
            ++different;
        }
    std::printf("%d the same, %d within the tolerance of %d, %d different\n", same, noise, tolerance, different);
    return different > 0 ? 1 : 0;
}
