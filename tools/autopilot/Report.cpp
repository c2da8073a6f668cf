/*
 * Reads console lines with sscanf: the fixed fields in one call, then the mannequin list, whose
 * length varies, piece by piece.
 */
#include "Report.h"

#include <cstdio>
#include <sstream>

namespace autopilot {

std::optional<Report> parseReport(const std::string& line) {
    const std::string prefix = "[pilot] step=";
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    Report r;
    char state[32] = {0};
    int used = 0;
    // %n is not counted in the 6, so a line lacking "mannequins=" still gives 6; only used staying
    // 0 shows it.
    if (std::sscanf(line.c_str() + prefix.size(), "%ld state=%31s pos=%lf,%lf look=%lf,%lf mannequins=%n", &r.step, state,
                    &r.position.x, &r.position.z, &r.look.x, &r.look.z, &used) != 6 ||
        used == 0)
        return std::nullopt;
    r.state = state;
    std::istringstream rest(line.substr(prefix.size() + static_cast<std::size_t>(used)));
    std::string place;
    while (std::getline(rest, place, ';')) {
        Vec2 m;
        // An empty list adds nothing, and a piece without two numbers is skipped.
        if (std::sscanf(place.c_str(), "%lf,%lf", &m.x, &m.z) == 2) r.mannequins.push_back(m);
    }
    return r;
}

std::optional<Vec2> parseExit(const std::string& line) {
    Vec2 exit;
    if (std::sscanf(line.c_str(), "[pilot] exit=%lf,%lf", &exit.x, &exit.z) == 2) return exit;
    return std::nullopt;
}

}  // namespace autopilot
