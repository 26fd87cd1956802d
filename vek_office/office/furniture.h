#pragma once

// Furn: the office's fixed furniture catalogue and the process-wide cache of scene images.
//
// The ids in these tables are stored data (office and department styles, staff furniture
// maps), so they never change spelling. Everything here is static: one catalogue and one
// image cache serve every painter of the process.
//
// Scene images: Furn::load() finds which pictures the scene knows under the asset root
// (the bundled, generated ":/scene" unless set otherwise) and raises ready() by one, also when
// some or all are missing. A picture is decoded when it is first drawn, at about the size it
// is drawn (its full width or a half, a quarter or an eighth of it, from the smaller file the
// build keeps for that size where there is one), and kept while it is drawn: the decoded
// pictures stay within a byte budget, the least recently drawn going first. A missing
// picture is simply absent: whoever would draw it draws its vector shape instead.

#include "vek_office/core/base/notifiers.h"
#include "vek_office/core/records/furn_art.h"

#include <QHash>
#include <QSet>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVarLengthArray>
#include <qcorotask.h>

#include <optional>

class QImageReader;

namespace Furn {

enum class FurnKind { desk, chair, rug, floor, decor };
// "FurnKind.desk" and so on.
QString kindText(FurnKind kind);

struct FurnItem {
    QString id;
    QString label;
    FurnKind kind = FurnKind::decor;
    int tier = 1;
    double width = 0.6;
    double depth = 0.6;
    double height = 1.0;
    bool personal = false;

    // The image key, or none (rugs, the plain floor).
    std::optional<QString> asset() const;
};

struct WallStyle {
    QString id;
    QString label;
    QString pattern; // plain, brick, concrete, panels, stripes
    quint32 color = 0;
};

struct ArtEntry {
    QString id;
    QString title;
};

const QList<FurnItem> &desks();
const QList<FurnItem> &chairs();
const QList<FurnItem> &rugs();
const QList<FurnItem> &floors();
const QList<FurnItem> &decor();
const QList<WallStyle> &walls();
const QList<ArtEntry> &art();

// The decoration with that id, or none.
std::optional<FurnItem> decorItem(const QString &id);
// The rug with that id, or none.
std::optional<FurnItem> find(const QString &rugId);
// The wall style named by a style's "wall" value; the first ("plain") for anything else.
const WallStyle &wall(const vek::Json &value);
// A number of a department item entry ("x", "z"): 1 when missing or not a finite number.
double itemNumber(const vek::Json &entry, const char *key);
// Width and depth of a rug: 4.6 square for "boss", else 3.0 by 2.2 (2.2 by 3.0 turned).
QSizeF rugSize(const QString &id, bool turned);
// "Ковролин", "Плитка и камень" or "Дерево".
QString floorGroup(const FurnItem &floor);

// One picture the scene loads: its key, its file under the asset root, its decode width.
struct ImageFile {
    QString key;
    QString file;
    int width = 0;
};
// Every picture of a load pass, in load order (154 at most).
QList<ImageFile> imageFiles();

// A picture's size at its full width (its ImageFile width), from the size of its file.
QSize fullSizeOf(QSize fileSize, int width);
// The smaller sizes a picture of that full size decodes at: a half, a quarter and an eighth
// of it, each rounded up and taken only while the size before it is at least 32 wide.
QVarLengthArray<QSize, 3> levelSizes(QSize full);
// The file beside a PNG picture's file that keeps it at the level that many pixels wide,
// ready to draw: "outside/out_tower1@128.png" for "outside/out_tower1.png". Empty for other
// formats: a JPEG picture decodes small at little cost. The build writes the levels of the
// bundled pictures; a picture whose level file is missing decodes from its full file.
QString levelFile(const QString &file, int width);
// Reads the picture of reader at size, shrunk by the reader (a JPEG while it decodes, at a
// fraction of the cost; a PNG once it is decoded whole), then smoothly where the reader left
// another size. Null when it does not read.
QImage readAt(QImageReader &reader, QSize size);

// The folder the pictures are read from; ":/scene" (the bundled pictures) by default.
QString assetRoot();
void setAssetRoot(const QString &root);

// Starts the one load pass of the process; completes when it has settled, or at once when
// a pass was started before. The pictures are there as soon as it returns.
QCoro::Task<> load();
// Raised by one each time a load pass ends.
vek::IntNotifier &ready();
// The keys of the pictures the load pass found (each decodes).
const QSet<QString> &available();
// The size of key's picture at its full width (its ImageFile width); empty when there is
// none. Known without decoding it.
QSize fullSize(const QString &key);
// key's picture for drawing about width device pixels wide (0 or less: at its full width):
// the smallest of its full width, a half, a quarter and an eighth of it that is at least
// that wide, decoded now when it is not kept. Null when there is no such picture.
QImage picture(const QString &key, double width = 0);
// A frame begins: the pictures drawn before it may go to keep the budget.
void nextFrame();
// The bytes the decoded pictures take, and the most they may take (the pictures drawn since
// the last nextFrame() stay even above it).
qsizetype pictureBytes();
qsizetype pictureBudget();
void setPictureBudget(qsizetype bytes);

// Tests only: forgets the pictures and the started pass, and sets ready back to 0.
void resetForTests();

} // namespace Furn
