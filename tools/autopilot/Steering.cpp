#include "Steering.h"

#include <algorithm>
#include <cmath>

namespace autopilot {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kViewArc = 160;         // widest group of mannequins looked at together
constexpr double kMovingOff = 75;        // a moving mannequin further off the view stops the walk
constexpr double kNearOff = 80;          // so does a near one
constexpr double kNear = 4.5;            // metres
constexpr double kMovedPerReport = 0.03; // metres between two reports that count as moving
constexpr double kKeepAway = 3;          // metres: walk away from mannequins closer than this
constexpr double kAimedTurn = 45;        // walk only while the view is this close to its aim

double length(Vec2 v) { return std::hypot(v.x, v.z); }

}  // namespace

double yawOf(Vec2 direction) { return std::atan2(direction.x, direction.z) * 180.0 / kPi; }

double wrapDegrees(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

Arc arcOf(const std::vector<double>& yaws) {
    if (yaws.empty()) return {};
    std::vector<double> sorted;
    for (double y : yaws) sorted.push_back(std::fmod(std::fmod(y, 360.0) + 360.0, 360.0));
    std::sort(sorted.begin(), sorted.end());
    // The widest gap between neighbours (the last one wraps to the first) is what the arc leaves out.
    double widestGap = sorted.front() + 360 - sorted.back();
    std::size_t arcStart = 0;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        double gap = sorted[i] - sorted[i - 1];
        if (gap > widestGap) {
            widestGap = gap;
            arcStart = i;
        }
    }
    double width = 360 - widestGap;
    return {wrapDegrees(sorted[arcStart] + width / 2), width};
}

Keys keysFor(Vec2 direction, double yaw) {
    Keys keys;
    double l = length(direction);
    if (l < 1e-9) return keys;
    double r = yaw * kPi / 180;
    // Forward is (sin yaw, cos yaw); the screen's right is (-cos yaw, sin yaw).
    double ahead = (direction.x * std::sin(r) + direction.z * std::cos(r)) / l;
    double right = (-direction.x * std::cos(r) + direction.z * std::sin(r)) / l;
    const double s = std::sin(22.5 * kPi / 180);
    keys.w = ahead > s;
    keys.s = ahead < -s;
    keys.d = right > s;
    keys.a = right < -s;
    return keys;
}

Decision Steering::decide(const Report& report) {
    Decision decision;
    double view = yawOf(report.look);
    struct Threat {
        double yaw, distance;
        bool moving;
    };
    std::vector<Threat> threats;
    for (std::size_t i = 0; i < report.mannequins.size(); ++i) {
        Vec2 m = report.mannequins[i];
        Vec2 v{m.x - report.position.x, m.z - report.position.z};
        bool moving = _previous.size() == report.mannequins.size() &&
                      length({m.x - _previous[i].x, m.z - _previous[i].z}) > kMovedPerReport;
        threats.push_back({yawOf(v), length(v), moving});
    }
    _previous = report.mannequins;
    if (threats.empty()) return decision;

    if (_route == Route::Lose) {
        std::vector<double> yaws;
        for (const Threat& t : threats) yaws.push_back(t.yaw);
        decision.turn = wrapDegrees(arcOf(yaws).middle + 180 - view);
        return decision;
    }

    // The moving ones first, then the nearest: as many as fit in one view.
    std::sort(threats.begin(), threats.end(), [](const Threat& a, const Threat& b) {
        if (a.moving != b.moving) return a.moving;
        return a.distance < b.distance;
    });
    std::vector<double> watched;
    for (const Threat& t : threats) {
        watched.push_back(t.yaw);
        if (watched.size() > 1 && arcOf(watched).width > kViewArc) watched.pop_back();
    }
    decision.turn = wrapDegrees(arcOf(watched).middle - view);

    bool safe = std::fabs(decision.turn) < kAimedTurn;
    for (const Threat& t : threats) {
        double off = std::fabs(wrapDegrees(t.yaw - view));
        if (t.moving && off > kMovingOff) safe = false;
        if (t.distance < kNear && off > kNearOff) safe = false;
    }
    if (!safe) return decision;

    // Towards the exit, away from mannequins that are too close, and back to the corridor's
    // middle line (the straight way to the exit) when pushed aside.
    Vec2 toExit{_exit.x - report.position.x, _exit.z - report.position.z};
    double l = length(toExit);
    Vec2 way{l > 0 ? toExit.x / l : 0, l > 0 ? toExit.z / l : 0};
    way.x += (_exit.x - report.position.x) * 0.4 * (l > 1 ? 1 : 0);
    for (std::size_t i = 0; i < report.mannequins.size(); ++i) {
        Vec2 away{report.position.x - report.mannequins[i].x, report.position.z - report.mannequins[i].z};
        double d = length(away);
        if (d > 1e-6 && d < kKeepAway) {
            way.x += away.x / d * (kKeepAway - d) * 1.5;
            way.z += away.z / d * (kKeepAway - d) * 1.5;
        }
    }
    decision.keys = keysFor(way, view);
    return decision;
}

}  // namespace autopilot
