#pragma once

// The car pictures' wheels: the screen slope of the road in each picture, the picture width
// the numbers are measured at, and the two wheel boxes (centre, horizontal and vertical
// radius, in pixels of that width). The picture painter (tools/scene_art_outside.cpp) draws
// every car in the projection below and cuts the wheel wells at these boxes; the scene draws
// the turning wheels into them. Both read this one table.
//
// The projection: yaw 45°, the road's slope 0.78 (the sine of the pitch), 448 px across the
// car's 1.9 by 4.6 footprint, the footprint's centre at (224, 275); the wheels (radius 0.33)
// stand on the car's right side, 0.95 from its middle, at ±1.55 (model 1), ±1.5 (2), ±1.6 (3).

#include <QStringView>

namespace vek {

inline constexpr double kCarSlope = 0.78;
inline constexpr double kCarWidthPx = 448;
inline constexpr double kCarHeightPx = 460;

struct CarPicture {
    const char *name;
    double slope;
    double refWidth;
    double wheels[2][4]; // cx, cy, rx, ry
};

inline constexpr CarPicture kCarPictures[6] = {
    {"out_car1_f", 0.78, 448, {{182.6, 389.3, 22.7, 20.1}, {396.3, 222.6, 22.7, 20.1}}},
    {"out_car1_b", 0.78, 448, {{182.6, 389.3, 22.7, 20.1}, {396.3, 222.6, 22.7, 20.1}}},
    {"out_car2_f", 0.78, 448, {{186.1, 386.6, 22.7, 20.1}, {392.9, 225.3, 22.7, 20.1}}},
    {"out_car2_b", 0.78, 448, {{186.1, 386.6, 22.7, 20.1}, {392.9, 225.3, 22.7, 20.1}}},
    {"out_car3_f", 0.78, 448, {{179.2, 392.0, 22.7, 20.1}, {399.8, 219.9, 22.7, 20.1}}},
    {"out_car3_b", 0.78, 448, {{179.2, 392.0, 22.7, 20.1}, {399.8, 219.9, 22.7, 20.1}}},
};

inline const CarPicture *carPicture(QStringView name)
{
    for (const CarPicture &car : kCarPictures)
        if (name == QLatin1StringView(car.name))
            return &car;
    return nullptr;
}

} // namespace vek
