#include "platform/SystemFont.h"

#include <windows.h>

#include "core/AssetFile.h"

namespace orv::platform {

// Windows' own fonts, in its fonts folder (Arial on every version, Segoe UI since Vista).
std::string systemSansFontFile() {
    wchar_t windows[MAX_PATH + 1] = {};
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    std::string folder = "C:\\Windows";
    if (length > 0 && length <= MAX_PATH) {
        int bytes = WideCharToMultiByte(CP_UTF8, 0, windows, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        folder.assign(static_cast<size_t>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, windows, static_cast<int>(length), folder.data(), bytes, nullptr, nullptr);
    }
    for (const char* name : {"arial.ttf", "segoeui.ttf", "tahoma.ttf"}) {
        std::string file = folder + "\\Fonts\\" + name;
        if (isLoadableFile(file)) return file;
    }
    return "";
}

}  // namespace orv::platform
