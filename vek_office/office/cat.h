#pragma once

// The office pet's place at a scene time: one fixed loop through the office with five
// resting places, a pure function of the time (no state, no randomness).

#include <QList>
#include <utility>

namespace vek {

class SceneOffice;

struct CatPose {
    double x = 0;
    double z = 0;
    double dirX = 1; // heading on the floor
    double dirZ = 0;
    bool resting = true;
    // Walking: the distance along the current leg; resting: the seconds of the pause so far.
    double phase = 0;
};

class Cat {
public:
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

} // namespace vek
