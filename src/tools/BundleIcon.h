#pragma once
// The icon of a bundled game: its own icon.png when it can be used, the default icon otherwise,
// with the reason said.
#include <string>

namespace orv {

struct IconChoice {
    bool own = false;    // the game's icon.png is used
    std::string reason;  // why not, for the bundle's summary line ("" when own)
    bool written = false;
};

// Writes the icon for the game in `gameFolder` to `to` (a PNG). A square icon.png is copied as it
// is; one that is not square is centred on a transparent square (desktops show icons square and
// would stretch it). Anything else gets the default icon and a reason: no icon.png, a name that
// differs only in case ("Icon.PNG": desktops look for the exact name), a file that is not a PNG
// or cannot be decoded, or not a regular file (a pipe is never opened).
IconChoice writeGameIcon(const std::string& gameFolder, const std::string& to);

}  // namespace orv
