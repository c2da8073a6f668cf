#pragma once
// What the autopilot does from one report of the game to the next: where to look and which
// walking keys to hold. Pure decisions, no input devices.
//
// Win route: look at the mannequins (the moving ones first, then the nearest, as many as fit in a
// 160 degree view), so that the lamps and the flashlight freeze them, and walk towards the exit
// (any of the eight WASD directions, relative to the view) only while every moving or near
// mannequin is well inside the view. Lose route: turn the back to the mannequins and stand still.
#include <vector>

#include "Report.h"

namespace autopilot {

enum class Route { Win, Lose };

struct Keys {
    bool w = false, a = false, s = false, d = false;
    bool operator==(const Keys&) const = default;
};

struct Decision {
    double turn = 0;  // degrees to add to the view's yaw (towards +x is positive)
    Keys keys;
};

// Yaw of a horizontal direction in degrees: 0 along +z, 90 along +x.
double yawOf(Vec2 direction);
// An angle brought into (-180, 180].
double wrapDegrees(double degrees);
// The smallest arc holding all the yaws: its middle and its width (degrees).
struct Arc {
    double middle = 0, width = 0;
};
Arc arcOf(const std::vector<double>& yaws);
// The walking keys that come nearest to `direction` (world, horizontal) for a view of `yaw`
// degrees; none for a zero direction.
Keys keysFor(Vec2 direction, double yaw);

class Steering {
public:
    Steering(Route route, Vec2 exit) : _route(route), _exit(exit) {}
    Decision decide(const Report& report);

private:
    Route _route;
    Vec2 _exit;
    std::vector<Vec2> _previous;  // mannequins of the last report
};

}  // namespace autopilot
