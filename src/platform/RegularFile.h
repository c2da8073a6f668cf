#pragma once
// Reading a whole file only when it is a regular one, checked on the opened file, and without
// waiting when it is a FIFO (opening one for reading blocks on Linux until a writer comes).
#include <string>

namespace orv::platform {

enum class FileRead {
    Read,        // `bytes` holds the whole file
    Missing,     // no such file
    NotOpened,   // it exists but could not be opened (a folder on Windows, no permission, ...)
    Folder,      // the opened file is a folder
    NotRegular,  // the opened file is a device, a FIFO, a socket...
    ReadFailed,  // opened, but reading it failed
};

// `path` is UTF-8.
FileRead readRegularFile(const std::string& path, std::string& bytes);

}  // namespace orv::platform
