#pragma once
// The known names nearest to a name that matched none, for "did you mean" hints.
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Edit distance between two names, ignoring ASCII case: insertions, deletions, substitutions and
// swaps of two neighbouring characters each count 1 ("lihgt" is 1 from "light").
std::size_t nameDistance(std::string_view a, std::string_view b);

// The known names nearest to `asked` (all as near as the nearest, in the order of `known`), at
// most `most`.
// A name is near when its distance is at most a third of the asked name's length, rounded up: a
// typo or two, a wrong case, a swapped pair. Names farther away are not guesses worth showing.
std::vector<std::string> nearestNames(std::string_view asked, const std::vector<std::string>& known,
                                      std::size_t most = 3);

}  // namespace orv
