#pragma once
// Whether a path names a file an asset loader may open.
#include <string>

namespace orv {

// True for an existing regular file (symbolic links followed) that can be opened for reading.
// Loaders treat everything else as a missing file: a folder (the C library opens one and reports a
// size of 2^63 - 1), an empty name (which leaves the asset folder itself), a device or a FIFO
// (opening one blocks or never ends), or a file without read permission.
bool isLoadableFile(const std::string& path);

// Why isLoadableFile refuses the path, in words for a message ("there is no such file", "it is
// a folder", ...); empty when it does not.
std::string unloadableReason(const std::string& path);

// Reads a whole regular file into `bytes`. False, with `reason` worded as unloadableReason words
// it, for anything else. The file's type is checked on the opened file, and a FIFO is opened
// without waiting for a writer, so a regular file replaced by a FIFO between a check and the read
// (a file read again and again, such as the gamepad feed) can never block the reader.
bool readRegularFile(const std::string& path, std::string& bytes, std::string& reason);

}  // namespace orv
