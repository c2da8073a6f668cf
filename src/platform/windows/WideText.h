/*
 * Converts with two calls each way: the first only measures the result, the second fills a string
 * of that size.
 */
#pragma once
// Text between the engine's UTF-8 and Windows' wide (UTF-16) strings, for the Windows code only.
#include <windows.h>

#include <string>
#include <string_view>

namespace orv::platform {

inline std::string utf8Of(std::wstring_view wide) {
    if (wide.empty()) return "";
    const int size = static_cast<int>(wide.size());
    // The explicit length keeps a terminator out of the count: "é" is one wide unit and gives 2
    // bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), bytes, nullptr, nullptr);
    return text;
}

inline std::wstring wideOf(std::string_view utf8) {
    if (utf8.empty()) return L"";
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    // A measured length of 0 means the conversion failed, and the caller gets an empty string.
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

}  // namespace orv::platform
