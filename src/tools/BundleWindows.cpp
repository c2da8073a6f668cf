/*
 * Finds a built Windows engine near the running binary and checks whether a game's files can lie
 * beside it in one Windows folder. The search tries a short list of folders and gathers the
 * libraries and licence texts of the first that holds orvw.exe; the same list feeds the message
 * for when none does. The engine found then determines the names the zip keeps for itself, and the
 * game's paths are checked against those names and each other. Problems come back as text, with ""
 * meaning there is none.
 */
#include "tools/BundleWindows.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace orv {

namespace {

// Where the Windows engine lies relative to the binary's folder once installed; the build passes
// the layout it installs with, "../lib/orv/windows" by default.
#ifndef ORV_INSTALLED_WINDOWS_ENGINE
#define ORV_INSTALLED_WINDOWS_ENGINE "../lib/orv/windows"
#endif

// Windows compares names without case; only ASCII letters are folded here (the names of game
// files are ASCII in practice, and a folded non-ASCII letter could only hide a clash, not invent one).
std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Why Windows refuses `part` as a file or folder name ("" when it takes it).
std::string refusedName(const std::string& part) {
    // `part` must not be empty, since back() below reads its last character. A backslash can turn
    // up here because on Linux it is an ordinary character of a name.
    if (part.find_first_of("<>:\"\\|?*") != std::string::npos) return "holds one of < > : \" \\ | ? *";
    if (part.back() == '.' || part.back() == ' ') return "ends with a dot or a space";
    // Windows reserves device names whatever extension follows, so only the text before the first
    // dot counts, without blanks at its end: "Con.txt" gives "con" and "aux .lua" gives "aux". A
    // name such as ".config" leaves an empty stem and passes.
    std::string stem = folded(part.substr(0, part.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const char* const reserved[] = {"con", "prn", "aux", "nul"};
    bool isReserved = std::find(std::begin(reserved), std::end(reserved), stem) != std::end(reserved);
    // "com1" to "com9" and "lpt1" to "lpt9" are refused; "com0" and "com10" pass.
    if (stem.size() == 4 && (stem.rfind("com", 0) == 0 || stem.rfind("lpt", 0) == 0) && stem[3] >= '1' && stem[3] <= '9')
        isReserved = true;
    return isReserved ? "is a device's name there" : "";
}

}  // namespace

std::vector<std::string> windowsEngineFolders(const std::string& orvBinary) {
    const fs::path bin = fs::path(orvBinary).parent_path();
    std::vector<std::string> folders;
    // For /usr/bin/orv and the default layout this gives /usr/bin/windows, /usr/build-windows/dist
    // and /usr/lib/orv/windows. An absolute ORV_INSTALLED_WINDOWS_ENGINE replaces the binary's
    // folder, as "/" on paths does.
    for (const fs::path& folder : {bin / "windows", bin / ".." / "build-windows" / "dist", bin / ORV_INSTALLED_WINDOWS_ENGINE}) {
        std::string normal = folder.lexically_normal().string();
        // Normalizing keeps a slash at the end, which would make one folder look like two in the
        // comparison below. The size test spares the root "/".
        if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
        if (std::find(folders.begin(), folders.end(), normal) == folders.end()) folders.push_back(normal);
    }
    return folders;
}

std::optional<WindowsEngine> findWindowsEngine(const std::string& orvBinary) {
    for (const std::string& folder : windowsEngineFolders(orvBinary)) {
        std::error_code ec;
        const fs::path launcher = fs::path(folder) / "orvw.exe";
        // A folder without the launcher is passed over, even if it holds libraries, and the search
        // goes on.
        if (!fs::is_regular_file(launcher, ec)) continue;
        WindowsEngine engine{folder, launcher.string(), {}, {}};
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
            std::error_code ignored;
            // The extension is compared folded so that "OpenAL32.DLL" counts too; the name is
            // stored as it is spelled on disk.
            if (entry.is_regular_file(ignored) && folded(entry.path().extension().string()) == ".dll")
                engine.libraries.push_back(entry.path().filename().string());
        }
        // Directories are read in no set order; sorting makes the result the same each time.
        std::sort(engine.libraries.begin(), engine.libraries.end());
        const fs::path licences = fs::path(folder) / kWindowsLicenceDir;
        // Without this folder `licences` stays empty, which windowsBundleOwnNames takes as a sign
        // to leave its name out. The walk advances with an error code, so a failure ends it
        // instead of throwing.
        if (fs::is_directory(licences, ec))
            for (auto it = fs::recursive_directory_iterator(licences, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                std::error_code ignored;
                if (it->is_regular_file(ignored))
                    engine.licences.push_back(fs::relative(it->path(), folder, ignored).generic_string());
            }
        std::sort(engine.licences.begin(), engine.licences.end());
        return engine;
    }
    return std::nullopt;
}

std::string noWindowsEngineLine(const std::string& orvBinary) {
    std::string places;
    const std::vector<std::string> folders = windowsEngineFolders(orvBinary);
    // Three folders read "a, b or c", two "a or b". The first is tested before the last, so a
    // single folder gets no joining word.
    for (size_t i = 0; i < folders.size(); ++i)
        places += (i == 0 ? "" : i + 1 == folders.size() ? " or " : ", ") + folders[i];
    return "No Windows zip: the Windows engine is not built (scripts/build-windows.sh in orv's sources builds it; "
           "orvw.exe was looked for in " + places + ")";
}

std::vector<std::string> windowsBundleOwnNames(const std::string& package, const WindowsEngine& engine,
                                               const std::vector<std::string>& extraNames) {
    std::vector<std::string> names = {package + ".exe", "README.txt", "copyright"};
    // The folder's name is enough: windowsNameProblem checks each folder on a game file's path, so
    // a game's "Licenses/x.txt" already clashes at "Licenses".
    if (!engine.licences.empty()) names.push_back(kWindowsLicenceDir);
    names.insert(names.end(), engine.libraries.begin(), engine.libraries.end());
    names.insert(names.end(), extraNames.begin(), extraNames.end());
    return names;
}

// Reports the first problem it meets, so a game with several needs a new check after each rename.
std::string windowsNameProblem(const std::vector<BundledFile>& files, const std::vector<std::string>& ownNames) {
    const std::string head = "cannot bundle for Windows: ";
    struct Owner {
        std::string path;  // as its owner spells it
        bool own;          // one of the zip's own files
    };
    std::map<std::string, Owner> taken;  // by the folded path
    for (const std::string& name : ownNames) taken[folded(name)] = {name, true};
    for (const BundledFile& file : files) {
        std::string path;
        // Each leading part of the path is entered, not just the whole: "lua/a.lua" enters "lua"
        // and "lua/a.lua". So a later "Lua/b.lua" is caught at its folder.
        for (const fs::path& part : fs::path(file.relative)) {
            const std::string name = part.generic_string();
            if (std::string why = refusedName(name); !why.empty())
                return head + "the name '" + name + "' of '" + file.relative + "' " + why +
                       ", which Windows does not allow in a file name; rename it";
            path += (path.empty() ? "" : "/") + name;
            auto [it, added] = taken.emplace(folded(path), Owner{path, false});
            // emplace leaves an existing entry alone, so `it` still has the first spelling for the
            // message. Meeting the same folder again in the same spelling is normal, but one of
            // the zip's own names is refused even when spelled alike.
            if (added || (!it->second.own && it->second.path == path)) continue;
            if (it->second.own)
                return head + "the game's '" + path + "' would take the place of the zip's own " + it->second.path +
                       " beside the game (Windows does not tell upper from lower case); rename or move it";
            return head + "'" + it->second.path + "' and '" + path +
                   "' differ only in upper and lower case, which Windows does not tell apart; rename one";
        }
    }
    return "";
}

}  // namespace orv
