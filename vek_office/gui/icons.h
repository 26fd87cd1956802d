#pragma once

// The app's stroke icons. An icon is a short list of elements (paths in SVG path syntax
// and circles) on a 24 x 24 view box; every element is stroked in one colour and one line
// width chosen by the caller, nothing is filled. The scene paints them with paintIcon,
// widgets through AppIcon (widgets/app_icon.h).

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QStringView>

#include <span>

class QPainter;

namespace vek {

struct IconElement {
    enum class Tag : quint8 { path, circle };
    Tag tag = Tag::path;
    const char *d = nullptr;         // path data: M, L, H, V, C, Z (absolute or relative)
    float cx = 0, cy = 0, r = 0;     // circle
    Qt::PenCapStyle cap = Qt::RoundCap;
    const char *transform = nullptr; // "matrix(a b c d e f)" in SVG's sense, or none
};

// An icon: its elements in drawing order. Icons are program constants.
using IconData = std::span<const IconElement>;

// The element's outline in view-box units (its transform applied), parsed once and kept.
QPainterPath iconPath(const IconElement &element);

// Strokes icon into the square rect in color with line width stroke view-box units
// (so the line scales with the icon); caps as the element says, joins round.
void paintIcon(QPainter &painter, IconData icon, const QRectF &rect, const QColor &color, qreal stroke = 1.8);

namespace icons {

extern const IconData cube; // a cube
extern const IconData plus; // a plus
extern const IconData people; // two people
extern const IconData close; // a cross
extern const IconData arrowLeft; // arrow left
extern const IconData move; // four arrows
extern const IconData star; // a star
extern const IconData videoCamera; // a video camera
extern const IconData lightning; // a lightning bolt
extern const IconData growth; // a growth chart
extern const IconData barChart; // a bar chart in a square
extern const IconData coins; // coins
extern const IconData refresh; // a circular arrow
extern const IconData check; // a check mark
extern const IconData trash; // a trash can
extern const IconData undo; // an undo arrow
extern const IconData google; // the Google mark
extern const IconData eyeOff; // an eye crossed out
extern const IconData eye; // an eye
extern const IconData pointer; // a pointing hand
extern const IconData keyboard; // a keyboard
extern const IconData arrowUp; // arrow up
extern const IconData globe; // a globe
extern const IconData chatDots; // a chat bubble with dots
extern const IconData clip; // a paper clip
extern const IconData arrowRight; // arrow right
extern const IconData chevronLeft; // chevron left
extern const IconData chevronRight; // chevron right
extern const IconData alert; // an exclamation in a circle
extern const IconData key; // a key
extern const IconData netLost; // network lost: waves with a cross
extern const IconData chatgpt; // the ChatGPT knot mark
extern const IconData claude; // the Claude starburst mark
extern const IconData checkCircle; // a check in a circle
extern const IconData book; // an open book
extern const IconData arrowUpRight; // arrow up-right
extern const IconData arrowDownLeft; // arrow down-left
extern const IconData parcel; // a parcel
extern const IconData palette; // a palette
extern const IconData gear; // a gear
extern const IconData pauseCircle; // pause in a circle
extern const IconData building; // an office building
extern const IconData arrowDown; // arrow down
extern const IconData personPlus; // a person with a plus
extern const IconData dots; // three dots
extern const IconData mic; // a microphone
extern const IconData stopCircle; // stop in a circle
extern const IconData armchair; // an armchair
extern const IconData clock; // a clock
extern const IconData turn; // a turn arrow
extern const IconData personBlocked; // a person with a no-entry sign
extern const IconData download; // download into a tray
extern const IconData personCircle; // a person in a circle
extern const IconData leave; // leave: an arrow out of a door
extern const IconData card; // a bank card
extern const IconData edit; // a pencil on a square
extern const IconData link; // a chain link
extern const IconData camera; // a camera
extern const IconData copy; // copy: two overlapping rounded squares
extern const IconData picture; // a picture: a frame with a sun and a hill
extern const IconData list; // a list: three bars
extern const IconData lock; // a lock in a frame
extern const IconData hourglass; // an hourglass
extern const IconData cloudOff; // a cloud crossed out
extern const IconData cloudCheck; // a cloud with a check
extern const IconData phone; // a phone
extern const IconData plug; // a plug
extern const IconData shieldCheck; // a shield with a check
extern const IconData crown; // a crown over a base line
extern const IconData grid; // four squares
extern const IconData music; // music notes
extern const IconData code; // code brackets
extern const IconData film; // a film strip
extern const IconData bulb; // a light bulb
extern const IconData pen; // a pen
extern const IconData megaphone; // a megaphone
extern const IconData headset; // a headset
extern const IconData brain; // a brain
extern const IconData inbox; // an inbox tray
extern const IconData play; // play
extern const IconData expand; // expand: arrows apart
extern const IconData collapse; // collapse: arrows together
extern const IconData coffee; // a coffee cup
extern const IconData sealCheck; // a seal with a check
extern const IconData sun; // a sun
extern const IconData clipboardCheck; // a clipboard with a check
extern const IconData map; // a folded map
extern const IconData moon; // a moon

struct Named {
    const char *name;
    const IconData *icon;
};
// Every icon with its name, for galleries and tests.
std::span<const Named> all();

} // namespace icons

// Icon choosers.
struct Ic {
    // A department's icon by its id, compared exactly ("Dev" is not "dev"); the office
    // building for any other id.
    static IconData dept(QStringView id);
};

} // namespace vek
