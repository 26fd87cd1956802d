#pragma once

// The office pet's place at a scene time.

#include <QString>

namespace vek {

class SceneOffice;

struct CatPose {
    double x = 0;
    double z = 0;
    double dirX = 1; // heading
    double dirZ = 0;
    bool resting = true;
    double phase = 0;
};

class Cat {
public:
    // Where the pet is at scene time t in this office.
    static CatPose at(const SceneOffice &office, double t);
};

} // namespace vek
