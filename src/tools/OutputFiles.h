#pragma once
// The files a run writes (--record, --profile) are checked before the window opens, so a name
// that cannot be written stops start-up at once, but they are opened (and emptied) only once the
// window and its context are known to work: a start-up that fails on the display leaves an
// earlier recording or profile as it was.
#include <string>

namespace orv {

// Whether `path` can be opened for writing. Leaves an existing file's bytes untouched, and no
// file behind where there was none.
bool canWriteOutputFile(const std::string& path);

}  // namespace orv
