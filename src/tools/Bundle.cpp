#include "tools/Bundle.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "LuaScript.h"
#include "core/AssetFile.h"
#include "tools/BundleFiles.h"
#include "tools/BundleNames.h"
#include "tools/BundleTexts.h"
#include "tools/DefaultIcon.h"
#include "tools/ExternalCommand.h"
#include "tools/GameFolderCheck.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

using Kind = BundleOutcome::Kind;

BundleOutcome usage(const std::string& message) { return {Kind::UsageError, message}; }
BundleOutcome failed(const std::string& message) { return {Kind::Failed, message}; }

// The programs the bundle runs, with the Debian package that brings each. `strip` is optional:
// without it the engine is packed with its debugging information.
struct Tool {
    const char* program;
    const char* package;
};
constexpr Tool kTools[] = {
    {"dpkg-deb", "dpkg"},      {"dpkg-query", "dpkg"}, {"dpkg-shlibdeps", "dpkg-dev"},
    {"tar", "tar"},            {"gzip", "gzip"},       {"ldd", "libc-bin"},
};

// Removes the staging folder however the bundle ends.
struct TempFolder {
    fs::path path;
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

bool writeFile(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file) return false;
    }
    fs::permissions(path, perms, ec);
    return !ec;
}

bool copyInto(const fs::path& from, const fs::path& to, fs::perms perms, std::string& error) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (!ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::permissions(to, perms, ec);
    if (ec) error = "cannot copy '" + from.string() + "' to '" + to.string() + "': " + ec.message();
    return !ec;
}

// Folders 0755, files 0644 unless already executable (launcher, engine): what a package holds.
void normalisePermissions(const fs::path& root) {
    std::error_code ec;
    fs::permissions(root, fs::perms(0755), ec);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, ec)) {
        std::error_code ignored;
        if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms(0755), ignored);
        else if ((entry.status(ignored).permissions() & fs::perms::owner_exec) == fs::perms::none)
            fs::permissions(entry.path(), fs::perms(0644), ignored);
    }
}

std::string commandFailure(const std::string& what, const CommandResult& result) {
    std::string detail = result.err.empty() ? result.out : result.err;
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    return what + " failed (exit code " + std::to_string(result.exitCode) + ")" + (detail.empty() ? "" : ":\n" + detail);
}

// The engine copied to `to`: stripped of its debugging information when `strip` is there (a
// player has no use for it, and it makes the engine several times larger).
bool copyEngine(const std::string& engine, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (!findOnPath("strip").empty()) {
        CommandResult stripped = runExternal({"strip", "--strip-unneeded", "-o", to.string(), engine});
        if (stripped.exitCode == 0) {
            fs::permissions(to, fs::perms(0755), ec);
            return true;
        }
    }
    return copyInto(engine, to, fs::perms(0755), error);
}

// The Depends line: dpkg-shlibdeps reads the engine's libraries and the packages they come
// from (with the versions their symbols need). It wants a debian/control beside it.
bool computeDepends(const fs::path& engineCopy, const fs::path& scratch, std::string& depends, std::string& error) {
    fs::path control = scratch / "debian" / "control";
    if (!writeFile(control, "Source: orv-bundle\n\nPackage: orv-bundle\nArchitecture: any\n")) {
        error = "cannot write " + control.string();
        return false;
    }
    CommandResult result = runExternal({"dpkg-shlibdeps", "-O", "-e" + engineCopy.string()}, scratch.string());
    if (result.exitCode != 0) {
        error = commandFailure("dpkg-shlibdeps (the engine's library dependencies)", result);
        return false;
    }
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        const std::string key = "shlibs:Depends=";
        if (line.rfind(key, 0) == 0) depends = line.substr(key.size());
    }
    if (depends.empty()) {
        error = "dpkg-shlibdeps found no libraries for the engine";
        return false;
    }
    return true;
}

// Library file name -> Debian package, for every library the engine loads (ldd), so the
// archive's launcher can say what to install. Libraries no package owns are left out.
std::vector<std::pair<std::string, std::string>> libraryPackages(const std::string& engine) {
    CommandResult ldd = runExternal({"ldd", engine});
    std::vector<std::pair<std::string, std::string>> libraries;  // name, path
    std::istringstream lines(ldd.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, arrow, path;
        if (words >> name >> arrow >> path && arrow == "=>" && !path.empty() && path[0] == '/')
            libraries.push_back({name, path});
    }
    // Debian 12 merged /lib into /usr/lib, but the package database names either: ask for both.
    std::vector<std::string> query = {"dpkg-query", "-S"};
    auto variants = [](const std::string& path) {
        std::vector<std::string> out = {path};
        if (path.rfind("/usr/lib/", 0) == 0) out.push_back(path.substr(4));
        else if (path.rfind("/lib", 0) == 0) out.push_back("/usr" + path);
        return out;
    };
    for (const auto& library : libraries)
        for (const std::string& path : variants(library.second)) query.push_back(path);
    std::map<std::string, std::string> owner;  // path -> package
    if (libraries.empty()) return {};
    CommandResult found = runExternal(query);
    std::istringstream owners(found.out);
    for (std::string line; std::getline(owners, line);) {
        size_t split = line.find(": /");
        if (split == std::string::npos || line.rfind("diversion", 0) == 0) continue;
        std::string package = line.substr(0, split);
        package = package.substr(0, package.find(','));
        package = package.substr(0, package.find(':'));
        owner[line.substr(split + 2)] = package;
    }
    std::vector<std::pair<std::string, std::string>> table;
    for (const auto& [name, path] : libraries)
        for (const std::string& candidate : variants(path))
            if (auto it = owner.find(candidate); it != owner.end()) {
                table.push_back({name, it->second});
                break;
            }
    return table;
}

std::uintmax_t installedKiB(const fs::path& root) {
    std::uintmax_t kib = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, ec)) {
        std::error_code ignored;
        kib += entry.is_regular_file(ignored) ? (entry.file_size(ignored) + 1023) / 1024 : 1;
    }
    return kib;
}

std::string nowRfc2822() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

bool isPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    return in.gcount() == 8 && std::string(signature, 8) == std::string("\x89PNG\r\n\x1a\n", 8);
}

}  // namespace

BundleOutcome bundleGame(const std::string& outputFolder, const std::string& gameFolder, const std::string& engine,
                         std::ostream& out) {
    auto started = std::chrono::steady_clock::now();
    std::error_code ec;
    // The output folder is named from where orv was started; the game folder then becomes the
    // working directory and is checked exactly as a run checks it.
    fs::path output = fs::absolute(outputFolder, ec);
    if (!gameFolder.empty()) {
        if (!fs::is_directory(gameFolder, ec))
            return usage("game folder '" + gameFolder + "' " + (fs::exists(gameFolder, ec) ? "is not a folder" : "does not exist"));
        fs::current_path(gameFolder, ec);
        if (ec) return usage("cannot enter the game folder '" + gameFolder + "': " + ec.message());
    }
    const fs::path game = fs::current_path(ec);
    if (std::string problem = gameFolderProblem(gameFolder.empty() ? game.string() : gameFolder); !problem.empty())
        return usage(problem);

    for (const Tool& tool : kTools)
        if (findOnPath(tool.program).empty())
            return failed(std::string("cannot bundle: the program ") + tool.program +
                          " is missing; install the Debian package " + tool.package + " (apt install " + tool.package + ")");

    // Names: the package from the folder's name, the version and the title from the settings.
    const std::string folderName = fs::canonical(game, ec).filename().string();
    BundleInfo info;
    info.package = packageNameFor(folderName);
    info.version = kDefaultGameVersion;
    info.title = singleLine(folderName, 70);
    if (isLoadableFile("lua/settings.lua")) {
        LuaScript settings("settings.lua");
        if (std::optional<std::string> version = settings.readGlobalText("version")) info.version = *version;
        if (std::optional<std::string> title = settings.readGlobalText("windowname"))
            if (std::string line = singleLine(*title, 70); !line.empty()) info.title = line;
    }
    if (!isValidGameVersion(info.version))
        return usage("the setting \"version\" (\"" + singleLine(info.version, 80) +
                     "\") is not a package version: it starts with a digit and holds only letters, digits and . + ~ "
                     "(and at most one - before a revision), such as 1.0.2");

    // The output folder: created when missing; never the game folder itself, and left out of
    // the game when it lies inside it.
    if (fs::exists(output, ec) && !fs::is_directory(output, ec))
        return usage("cannot bundle into '" + outputFolder + "': it exists and is not a folder");
    fs::create_directories(output, ec);
    if (ec) return usage("cannot create the output folder '" + outputFolder + "': " + ec.message());
    output = fs::canonical(output, ec);
    if (output == fs::canonical(game, ec))
        return usage("cannot bundle into the game folder itself: give an output folder of its own (such as dist)");

    std::vector<BundledFile> files = selectGameFiles(game.string(), output.string());

    TempFolder stage;
    std::string templ = (fs::temp_directory_path(ec) / "orv-bundle-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) return failed("cannot create a staging folder in " + templ);
    stage.path = templ;
    std::string error;

    // The Debian package's tree.
    const fs::path deb = stage.path / "deb";
    const fs::path debGame = deb / "usr/share/games" / info.package;
    const fs::path debEngine = deb / "usr/lib/games" / info.package / "orv";
    const fs::path doc = deb / "usr/share/doc" / info.package;
    if (!copyEngine(engine, debEngine, error)) return failed(error);
    for (const BundledFile& file : files)
        if (!copyInto(file.source, debGame / file.relative, fs::perms(0644), error)) return failed(error);
    bool ownIcon = isPng(game / "icon.png");
    fs::path icon = deb / "usr/share/pixmaps" / (info.package + ".png");
    if (ownIcon) {
        if (!copyInto(game / "icon.png", icon, fs::perms(0644), error)) return failed(error);
    } else {
        fs::create_directories(icon.parent_path(), ec);
        if (!writeDefaultIcon(icon.string())) return failed("cannot write the default icon " + icon.string());
    }
    bool ok = writeFile(deb / "usr/games" / info.package, debianLauncher(info), fs::perms(0755)) &&
              writeFile(deb / "usr/share/applications" / (info.package + ".desktop"), desktopEntry(info)) &&
              writeFile(doc / "copyright", copyrightFile(info));
    // A version with a revision ("1.0-2") is not a native package: its changelog has the other name.
    const std::string changelog = info.version.find('-') == std::string::npos ? "changelog" : "changelog.Debian";
    ok = ok && writeFile(doc / changelog, changelogFile(info, nowRfc2822()));
    if (!ok) return failed("cannot write the package's files in " + deb.string());
    if (CommandResult gz = runExternal({"gzip", "-9n", "--", changelog}, doc.string()); gz.exitCode != 0)
        return failed(commandFailure("gzip", gz));

    std::string depends;
    if (!computeDepends(debEngine, stage.path / "shlibs", depends, error)) return failed(error);
    normalisePermissions(deb);
    std::uintmax_t size = installedKiB(deb);
    if (!writeFile(deb / "DEBIAN/control", controlFile(info, depends, size))) return failed("cannot write the control file");
    fs::permissions(deb / "DEBIAN", fs::perms(0755), ec);

    const fs::path debFile = output / (info.package + "_" + info.version + "_amd64.deb");
    CommandResult built = runExternal({"dpkg-deb", "--root-owner-group", "--build", deb.string(), debFile.string()});
    if (built.exitCode != 0) return failed(commandFailure("dpkg-deb (building " + debFile.string() + ")", built));

    // The archive's tree: <name>/<name> (the launcher), the engine and the game beside it.
    const fs::path tar = stage.path / "tar";
    const fs::path top = tar / info.package;
    const fs::path tarEngine = top / kArchiveEngineDir / "orv";
    if (!copyInto(debEngine, tarEngine, fs::perms(0755), error)) return failed(error);
    for (const BundledFile& file : files)
        if (!copyInto(debGame / file.relative, top / kArchiveGameDir / file.relative, fs::perms(0644), error))
            return failed(error);
    if (!writeFile(top / info.package, archiveLauncher(info, libraryPackages(engine)), fs::perms(0755)))
        return failed("cannot write the launcher in " + top.string());
    normalisePermissions(tar);
    const fs::path tarFile = output / (info.package + "-" + info.version + "-linux-x86_64.tar.gz");
    CommandResult packed = runExternal({"tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner", "-czf",
                                       tarFile.string(), "-C", tar.string(), "--", info.package});
    if (packed.exitCode != 0) return failed(commandFailure("tar (writing " + tarFile.string() + ")", packed));

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    out << "Bundled " << info.package << " " << info.version << " (" << files.size() << " files of the game"
        << (ownIcon ? "" : ", the default icon") << ") in " << static_cast<int>(seconds * 10 + 0.5) / 10.0 << " s:\n"
        << "  " << debFile.string() << " (" << fs::file_size(debFile, ec) / 1024 << " KiB)\n"
        << "  " << tarFile.string() << " (" << fs::file_size(tarFile, ec) / 1024 << " KiB)" << std::endl;
    return {};
}

}  // namespace orv
