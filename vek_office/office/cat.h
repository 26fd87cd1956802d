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
    // Walking: the leg it walks (-1: none given) and how far it has turned onto it, from 0
    // (the heading of the leg before) to 1 (its own).
    int leg = -1;
    double turn = 1;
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
    // The heading on leg i, turned that far (0 to 1) from the leg before onto it.
    static std::pair<double, double> heading(int i, double turn);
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

// The pet as its figure is drawn: the pose and time that the figure is made of, with the
// walk's swing, the turn onto a new leg and the resting tail's sway in steps, so that the
// figure has a few looks, each drawn once into a picture. step numbers the look of its
// heading (swing or sway).
struct PetLook {
    CatPose pose;
    double t = 0;
    int step = 0;
};
PetLook petLook(const CatPose &pose, double t, bool dog);

} // namespace vek
