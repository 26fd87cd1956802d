#pragma once

// The office pet's place at a scene time: one fixed loop through the office with five
// resting places, a pure function of the time (no state, no randomness).

#include <QList>
#include <QtGlobal>

#include <array>
#include <utility>

namespace vek {

class SceneOffice;
class Cam;

struct CatPose {
    double x = 0;
    double z = 0;
    double dirX = 1; // heading on the floor
    double dirZ = 0;
    bool resting = true;
    // Walking: the distance along the current leg; resting: the seconds of the pause so far.
    double phase = 0;
    // Resting: the seconds until it walks on.
    double restLeft = 0;
};

class Cat {
public:
    // How long the pet's head stays raised, its bubble shown, after a sound (seconds).
    static constexpr double soundSeconds = 1.6;

    // Where the pet is at scene time t (seconds; a negative t counts back from a cycle's
    // end). The route does not depend on the office.
    static CatPose at(const SceneOffice &office, double t);
    static CatPose at(double t);

    // Length and unit direction of leg i (from waypoint i to the next, the last back to 0).
    static double _dist(int i);
    static std::pair<double, double> _dir(int i);
    // Each leg's walking time, and one whole cycle with the pauses.
    static const QList<double> &_legTime();
    static double _cycle();
};

// The pet's figure as data: up to 15 parts, each a few balls and lines at world points,
// ordered back to front for a camera. Nothing is allocated.
struct PetPoint {
    double x = 0, z = 0, y = 0; // floor position and height
};

struct PetShape {
    enum Kind : quint8 { ball, line, polyline };
    Kind kind = ball;
    std::array<PetPoint, 3> points{}; // a ball's centre, a line's ends, a polyline's corners
    double size = 0;                  // a ball's radius or a line's width, in units
    quint32 colour = 0;
};

struct PetPart {
    const char *name = ""; // "tail", "leg", "paw", "body", "haunch", "chest", "head", "ear", "face", "bow"
    double depth = 0;
    std::array<PetShape, 5> shapes{};
    int count = 0;
};

struct PetFigure {
    std::array<PetPart, 15> parts{};
    int count = 0;
};

// The cat (or the dog) at pose for the camera, its parts sorted back to front; sound: the
// pet made a sound less than 1.6 s ago; darkTheme: the painter's dark test.
PetFigure petFigure(const CatPose &pose, double t, bool sound, bool dog, bool darkTheme, const Cam &cam);

} // namespace vek
