#pragma once
// The game's reports for players that steer by the console: the "[pilot]" lines that
// lua/components/game.lua prints every 6 fixed steps, and the exit's place.
//
//   [pilot] step=<n> state=<title|playing|paused|ended|...> pos=<x>,<z> look=<fx>,<fz> mannequins=<x>,<z>;<x>,<z>
//   [pilot] exit=<x>,<z>
#include <optional>
#include <string>
#include <vector>

namespace autopilot {

struct Vec2 {
    double x = 0, z = 0;
};

struct Report {
    long step = 0;
    std::string state;
    Vec2 position;
    Vec2 look;  // horizontal view direction, unit length
    std::vector<Vec2> mannequins;
};

// The report of one console line; nothing for any other line or a malformed one.
std::optional<Report> parseReport(const std::string& line);
// The exit's place from a "[pilot] exit=" line.
std::optional<Vec2> parseExit(const std::string& line);

}  // namespace autopilot
