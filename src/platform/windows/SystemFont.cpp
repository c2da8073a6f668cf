#include "platform/SystemFont.h"

#include <windows.h>

#include "core/AssetFile.h"
#include "platform/windows/WideText.h"

namespace orv::platform {

// Windows' own fonts, in its fonts folder (Arial on every version, Segoe UI since Vista).
std::string systemSansFontFile() {
    wchar_t windows[MAX_PATH + 1] = {};
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    std::string folder = "C:\\Windows";
    if (length > 0 && length <= MAX_PATH) {
        folder = utf8Of(std::wstring_view(windows, length));
    }
    for (const char* name : {"arial.ttf", "segoeui.ttf", "tahoma.ttf"}) {
        std::string file = folder + "\\Fonts\\" + name;
        if (isLoadableFile(file)) return file;
    }
    return "";
}

}  // namespace orv::platform
