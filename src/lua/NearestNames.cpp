#include "lua/NearestNames.h"

#include <algorithm>
#include <cctype>

namespace orv {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::size_t nameDistance(std::string_view a, std::string_view b) {
    // Optimal string alignment over three rows of the table.
    const std::size_t n = b.size();
    std::vector<std::size_t> before(n + 1), previous(n + 1), current(n + 1);
    for (std::size_t j = 0; j <= n; ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= n; ++j) {
            const bool same = lower(a[i - 1]) == lower(b[j - 1]);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[n];
}

std::vector<std::string> nearestNames(std::string_view asked, const std::vector<std::string>& known,
                                      std::size_t most) {
    const std::size_t limit = std::max<std::size_t>(1, (asked.size() + 2) / 3);
    std::vector<std::pair<std::size_t, std::size_t>> near;  // distance, index in `known`
    for (std::size_t i = 0; i < known.size(); ++i) {
        // A long name cannot be near a short one: skip the table when the lengths alone say so.
        const std::size_t gap = known[i].size() > asked.size() ? known[i].size() - asked.size()
                                                               : asked.size() - known[i].size();
        if (gap > limit) continue;
        std::size_t distance = nameDistance(asked, known[i]);
        if (distance <= limit) near.emplace_back(distance, i);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> names;
    for (const auto& [distance, index] : near) {
        // Only the nearest (and those as near): "pointlights" is "pointlight", not "spotlight".
        if (names.size() == most || distance > near.front().first) break;
        if (std::find(names.begin(), names.end(), known[index]) == names.end()) names.push_back(known[index]);
    }
    return names;
}

}  // namespace orv
