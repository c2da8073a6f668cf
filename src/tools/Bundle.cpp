#include "tools/Bundle.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "LuaScript.h"
#include "core/AssetFile.h"
#include "platform/Process.h"
#include "platform/StopSignals.h"
#include "platform/ToolSystem.h"
#include "tools/BundleFiles.h"
#include "tools/BundleIcon.h"
#include "tools/BundleNames.h"
#include "tools/BundleTexts.h"
#include "tools/FontLicence.h"
#include "tools/GameFolderCheck.h"
#include "tools/BundleWindows.h"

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
    const std::tm utc = utcTime(std::time(nullptr));
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

BundleOutcome interrupted() { return {Kind::Interrupted, "", StopRequest::signal()}; }

// The game's name as the author gave it: a folder given through a link ("CoolGame -> mygame") is
// named by the link, and the current directory by the path the shell shows ($PWD).
std::string typedFolderName(const std::string& gameFolder, const fs::path& game) {
    std::error_code ec;
    fs::path typed = fs::path(gameFolder.empty() ? "." : gameFolder).lexically_normal();
    if (!typed.has_filename()) typed = typed.parent_path();
    std::string name = typed.filename().string();
    if (!name.empty() && name != "." && name != "..") return name;
    if (const char* pwd = std::getenv("PWD"); pwd != nullptr && typed == "." && fs::equivalent(pwd, game, ec)) {
        fs::path shown = fs::path(pwd).lexically_normal();
        if (!shown.has_filename()) shown = shown.parent_path();
        if (!shown.filename().empty()) return shown.filename().string();
    }
    return fs::canonical(game, ec).filename().string();
}

// How a number was written in settings.lua ("1.10"), for a refusal that shows the quoted form:
// Lua has already turned it into 1.1. Empty when the line cannot be found.
std::string writtenNumber(const std::string& key) {
    std::ifstream in("lua/settings.lua", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        at = line.find_first_not_of(" \t", at + key.size());
        if (at == std::string::npos || line[at] != '=') continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line[at] < '0' || line[at] > '9') continue;
        size_t end = line.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.+~-", at);
        std::string number = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A comment right after the number ("1.10--beta") is not part of it.
        if (size_t comment = number.find("--"); comment != std::string::npos) number.resize(comment);
        return number;
    }
    return "";
}

// Reads "version", "windowname", "author", "license" and "description" into `info`; a refusal
// when one of them cannot be used. Each refusal states the rule, then the value.
std::string readBundleSettings(LuaScript& settings, BundleInfo& info) {
    const std::string versionType = settings.globalTypeName("version");
    if (versionType == "number") {
        std::string written = writtenNumber("version");
        std::string asLua = settings.readGlobalText("version").value_or("");
        if (written.empty()) written = asLua;
        return "the setting \"version\" must be text in quotes, such as version = \"" + written +
               "\" (a number loses its trailing zeros: Lua reads 1.10 as 1.1); it is the number " + asLua;
    }
    if (versionType != "nil" && versionType != "string")
        return "the setting \"version\" must be text in quotes, such as version = \"1.0.2\"; it is a " + versionType;
    if (versionType == "string") info.version = settings.readGlobalText("version").value_or("");
    if (std::optional<std::string> title = settings.readGlobalText("windowname"))
        if (std::string line = singleLine(textAsUtf8(*title), 70); !line.empty()) info.title = line;

    struct Text {
        const char* key;
        std::string* into;
        const char* example;
    };
    const Text texts[] = {{"author", &info.author, "\"Ada Lovelace <ada@example.org>\""},
                          {"license", &info.license, "\"MIT\""},
                          {"description", &info.description, "\"A short game about ...\""}};
    for (const Text& text : texts) {
        std::string type = settings.globalTypeName(text.key);
        if (type == "nil") continue;
        if (type != "string")
            return std::string("the setting \"") + text.key + "\" must be text in quotes, such as " + text.key + " = " +
                   text.example + "; it is a " + type;
        *text.into = settings.readGlobalText(text.key).value_or("");
    }
    info.author = singleLine(textAsUtf8(info.author));
    info.license = singleLine(info.license);
    info.description = singleLine(textAsUtf8(info.description), 2000);
    if (!info.author.empty())
        if (std::string problem = authorProblem(info.author); !problem.empty()) return problem;
    if (!info.license.empty())
        if (std::string problem = licenseProblem(info.license); !problem.empty()) return problem;
    return "";
}

// One line naming the settings left out and what each would fill ("" when all are given).
std::string missingSettingsNote(const BundleInfo& info) {
    std::string missing;
    auto add = [&](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
    if (info.author.empty()) add("author = \"Name <e-mail>\" (the package's maintainer and the copyright holder)");
    if (info.license.empty()) add("license = \"MIT\" or another SPDX identifier (the game's licence)");
    if (info.description.empty()) add("description = \"...\" (one paragraph: the package's description)");
    return missing.empty() ? "" : "Settings that would fill the package, in lua/settings.lua: " + missing;
}

// Every Lua file of the game compiled (not run): a script that cannot even load is not shipped.
// The message is Lua's, as the engine prints it when it loads the file ("lua/x.lua:3: ...").
std::string scriptCompileProblem(const std::vector<BundledFile>& files) {
    for (const BundledFile& file : files) {
        if (fs::path(file.relative).extension() != ".lua") continue;
        std::ifstream in(file.source, std::ios::binary);
        std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // As luaL_loadfile reads a file: a UTF-8 byte-order mark and a first line starting with
        // "#" are skipped (the line's end is kept so line numbers stay right).
        if (code.rfind("\xEF\xBB\xBF", 0) == 0) code.erase(0, 3);
        if (!code.empty() && code[0] == '#') code.erase(0, std::min(code.find('\n'), code.size()));
        lua_State* L = luaL_newstate();
        if (L == nullptr) return "cannot bundle: no memory to check the scripts";
        std::string problem;
        if (luaL_loadbuffer(L, code.data(), code.size(), ("@" + file.relative).c_str()) != LUA_OK)
            problem = "cannot bundle: a script does not compile: " + LuaScript::describe(L, -1);
        lua_close(L);
        if (!problem.empty()) return problem;
    }
    return "";
}

// The game's files and links copied under `root`; stops between files when a stop is asked.
template <typename Stopped>
bool copyGame(const GameFiles& selection, const fs::path& root, Stopped stopped, std::string& error) {
    for (const BundledFile& file : selection.files) {
        if (stopped()) return false;
        if (!copyInto(file.source, root / file.relative, fs::perms(0644), error)) return false;
    }
    for (const BundledLink& link : selection.links) {
        std::error_code ec;
        fs::create_directories((root / link.relative).parent_path(), ec);
        if (!ec) fs::create_symlink(link.target, root / link.relative, ec);
        if (ec) {
            error = "cannot make the link '" + link.relative + "': " + ec.message();
            return false;
        }
    }
    return true;
}

// A finished output moved to its place: renamed when it lies on the same file system, or else
// copied beside its place first and renamed there, so the place never holds half a file.
bool moveIntoPlace(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    const fs::path partial = to.parent_path() / ("." + to.filename().string() + ".partial");
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(partial, to, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        error = "cannot write " + to.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

BundleOutcome bundleGame(const std::string& outputFolder, const std::string& gameFolder, const std::string& engine,
                         std::ostream& out) {
    auto started = std::chrono::steady_clock::now();
    if (std::string unavailable = bundlingUnavailable(); !unavailable.empty()) return usage(unavailable);
    StopRequest::catchSignals();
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
    // The Windows zip is made when the Windows engine has been built; zip is needed only then.
    const std::optional<WindowsEngine> windows = findWindowsEngine(engine);
    if (windows && findOnPath("zip").empty())
        return failed("cannot bundle: the program zip is missing (it packs the Windows zip, as the Windows engine is built); "
                      "install the Debian package zip (apt install zip)");

    // Names: the package from the folder's name as the author gave it, the rest from the settings.
    const std::string folderName = typedFolderName(gameFolder, game);
    BundleInfo info;
    info.package = packageNameFor(folderName);
    info.version = kDefaultGameVersion;
    info.title = singleLine(textAsUtf8(folderName), 70);
    if (isLoadableFile("lua/settings.lua")) {
        LuaScript settings("settings.lua");
        std::string problem = readBundleSettings(settings, info);
        if (!problem.empty()) return usage(problem);
    }
    if (!isValidGameVersion(info.version))
        return usage("the setting \"version\" must be a package version: it starts with a digit and holds only letters, "
                     "digits and . + ~ (and at most one - before a revision), such as \"1.0.2\"; it is \"" +
                     singleLine(textAsUtf8(info.version), 80) + "\"");

    // The output folder: created when missing, never the game folder itself. Outputs that exist and
    // are not files are refused before anything is built.
    if (fs::exists(output, ec) && !fs::is_directory(output, ec))
        return usage("cannot bundle into '" + outputFolder + "': it exists and is not a folder");
    const std::string debName = info.package + "_" + info.version + "_amd64.deb";
    const std::string tarName = info.package + "-" + info.version + "-linux-x86_64.tar.gz";
    const std::string zipName = info.package + "-" + info.version + "-windows-x86_64.zip";
    std::vector<std::string> outputNames = {debName, tarName};
    if (windows) outputNames.push_back(zipName);
    for (const std::string& name : outputNames) {
        fs::file_status status = fs::symlink_status(output / name, ec);
        if (fs::exists(status) && !fs::is_regular_file(status))
            return usage("cannot write the bundle '" + (output / name).string() + "': it exists and is not a file");
    }
    if (fs::canonical(game, ec) == fs::weakly_canonical(output, ec))
        return usage("cannot bundle into the game folder itself: give an output folder of its own (such as dist)");

    GameFiles selection = selectGameFiles(game.string(), output.string(), info.package);
    if (!selection.error.empty()) return usage(selection.error);
    const std::vector<BundledFile>& files = selection.files;
    if (std::string problem = scriptCompileProblem(files); !problem.empty()) return usage(problem);
    if (auto font = std::find_if(files.begin(), files.end(), [](const BundledFile& f) { return f.relative == "fonts/arial.ttf"; });
        font != files.end())
        if (std::optional<FontNames> names = readFontNames(font->source)) info.font = knownFontLicence(*names);
    // A licence whose text Debian keeps in one shared place travels with the archives as a file.
    std::string fontLicenceName;
    if (info.font && !info.font->sharedText.empty() && fs::is_regular_file(info.font->sharedText, ec))
        fontLicenceName = "LICENSE-" + fs::path(info.font->sharedText).filename().string();
    // The Windows zip holds no links (Windows has none a player could unzip): what is packed as a
    // link goes in as a copy. Its files lie beside the engine, in a folder that ignores case.
    std::vector<BundledFile> windowsFiles;
    if (windows) {
        std::vector<std::string> notes;
        windowsFiles = filesWithLinksCopied(selection, notes);
        selection.notes.insert(selection.notes.end(), notes.begin(), notes.end());
        std::vector<std::string> extra;
        if (!fontLicenceName.empty()) extra.push_back(fontLicenceName);
        if (std::string problem = windowsNameProblem(windowsFiles, windowsBundleOwnNames(info.package, *windows, extra));
            !problem.empty())
            return usage(problem);
    } else {
        selection.notes.push_back(noWindowsEngineLine(engine));
    }
    for (const std::string& note : selection.notes) out << note << "\n";
    if (std::string missing = missingSettingsNote(info); !missing.empty()) out << missing << "\n";
    out << std::flush;

    fs::create_directories(output, ec);
    if (ec) return usage("cannot create the output folder '" + outputFolder + "': " + ec.message());
    output = fs::canonical(output, ec);

    TempFolder stage;
    stage.path = makePrivateTemporaryFolder("orv-bundle-");
    if (stage.path.empty()) return failed("cannot create a staging folder in " + fs::temp_directory_path(ec).string());
    std::string error;
    auto stopped = [] { return StopRequest::signal() != 0; };

    // The Debian package's tree.
    const fs::path deb = stage.path / "deb";
    const fs::path debGame = deb / "usr/share/games" / info.package;
    const fs::path debEngine = deb / "usr/lib/games" / info.package / "orv";
    const fs::path doc = deb / "usr/share/doc" / info.package;
    if (!copyEngine(engine, debEngine, error)) return failed(error);
    if (!copyGame(selection, debGame, stopped, error)) return stopped() ? interrupted() : failed(error);
    IconChoice icon = writeGameIcon(game.string(), (deb / "usr/share/pixmaps" / (info.package + ".png")).string());
    if (!icon.written) return failed("cannot write the icon in " + deb.string());
    bool ok = writeFile(deb / "usr/games" / info.package, debianLauncher(info), fs::perms(0755)) &&
              writeFile(deb / "usr/share/applications" / (info.package + ".desktop"), desktopEntry(info)) &&
              writeFile(doc / "copyright", copyrightFile(info));
    // A version with a revision ("1.0-2") is not a native package: its changelog has the other name.
    const std::string changelog = info.version.find('-') == std::string::npos ? "changelog" : "changelog.Debian";
    ok = ok && writeFile(doc / changelog, changelogFile(info, nowRfc2822()));
    if (!ok) return failed("cannot write the package's files in " + deb.string());
    if (CommandResult gz = runExternal({"gzip", "-9n", "--", changelog}, doc.string()); gz.exitCode != 0)
        return stopped() ? interrupted() : failed(commandFailure("gzip", gz));

    std::string depends;
    if (!computeDepends(debEngine, stage.path / "shlibs", depends, error)) return stopped() ? interrupted() : failed(error);
    normalisePermissions(deb);
    std::uintmax_t size = installedKiB(deb);
    if (!writeFile(deb / "DEBIAN/control", controlFile(info, depends, size))) return failed("cannot write the control file");
    fs::permissions(deb / "DEBIAN", fs::perms(0755), ec);

    // All outputs are made in the staging folder and take their places only when all are whole:
    // a failure leaves the bundles of an earlier run as they were.
    const fs::path made = stage.path / "out";
    fs::create_directories(made, ec);
    const fs::path debFile = output / debName;
    CommandResult built = runExternal({"dpkg-deb", "--root-owner-group", "--build", deb.string(), (made / debName).string()});
    if (stopped()) return interrupted();
    if (built.exitCode != 0) return failed(commandFailure("dpkg-deb (building " + debFile.string() + ")", built));

    // The archive's tree: <name>/<name> (the launcher), the engine and the game beside it, the
    // copyright file and a README for the player.
    const fs::path tar = stage.path / "tar";
    const fs::path top = tar / info.package;
    const fs::path tarEngine = top / kArchiveEngineDir / "orv";
    if (!copyInto(debEngine, tarEngine, fs::perms(0755), error)) return failed(error);
    if (!copyGame(selection, top / kArchiveGameDir, stopped, error)) return stopped() ? interrupted() : failed(error);
    std::vector<std::pair<std::string, std::string>> libraries = libraryPackages(engine);
    std::vector<std::string> packages;
    for (const auto& library : libraries)
        if (std::find(packages.begin(), packages.end(), library.second) == packages.end()) packages.push_back(library.second);
    ok = writeFile(top / info.package, archiveLauncher(info, libraries), fs::perms(0755)) &&
         writeFile(top / "copyright", copyrightFile(info)) && writeFile(top / "README.txt", playerReadme(info, packages));
    if (ok && !fontLicenceName.empty()) ok = copyInto(info.font->sharedText, top / fontLicenceName, fs::perms(0644), error);
    if (!ok) return failed("cannot write the archive's files in " + top.string());
    normalisePermissions(tar);
    const fs::path tarFile = output / tarName;
    CommandResult packed = runExternal({"tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner", "-czf",
                                       (made / tarName).string(), "-C", tar.string(), "--", info.package});
    if (stopped()) return interrupted();
    if (packed.exitCode != 0) return failed(commandFailure("tar (writing " + tarFile.string() + ")", packed));

    // The Windows zip's tree: <name>/<name>.exe (orvw.exe, which plays the game in its own folder
    // without a console window), the engine's libraries and the game's files beside it, the
    // copyright file and a README for the player.
    const fs::path zipFile = output / zipName;
    if (windows) {
        const fs::path zip = stage.path / "zip";
        const fs::path folder = zip / info.package;
        if (!copyInto(windows->launcher, folder / (info.package + ".exe"), fs::perms(0755), error)) return failed(error);
        for (const std::string& library : windows->libraries)
            if (!copyInto(fs::path(windows->folder) / library, folder / library, fs::perms(0644), error)) return failed(error);
        for (const std::string& licence : windows->licences)
            if (!copyInto(fs::path(windows->folder) / licence, folder / licence, fs::perms(0644), error)) return failed(error);
        for (const BundledFile& file : windowsFiles) {
            if (stopped()) return interrupted();
            if (!copyInto(file.source, folder / file.relative, fs::perms(0644), error)) return failed(error);
        }
        ok = writeFile(folder / "copyright", copyrightFile(info, BundleSystem::Windows, !windows->licences.empty())) &&
             writeFile(folder / "README.txt", windowsPlayerReadme(info));
        if (ok && !fontLicenceName.empty())
            ok = copyInto(info.font->sharedText, folder / fontLicenceName, fs::perms(0644), error);
        if (!ok) return failed("cannot write the Windows zip's files in " + folder.string());
        normalisePermissions(zip);
        CommandResult zipped = runExternal({"zip", "-q", "-r", "-X", (made / zipName).string(), info.package}, zip.string());
        if (stopped()) return interrupted();
        if (zipped.exitCode != 0) return failed(commandFailure("zip (writing " + zipFile.string() + ")", zipped));
    }

    std::uintmax_t debSize = fs::file_size(made / debName, ec);
    if (ec) return failed("cannot read the size of the package just built: " + ec.message());
    std::uintmax_t tarSize = fs::file_size(made / tarName, ec);
    if (ec) return failed("cannot read the size of the archive just built: " + ec.message());
    std::uintmax_t zipSize = windows ? fs::file_size(made / zipName, ec) : 0;
    if (ec) return failed("cannot read the size of the Windows zip just built: " + ec.message());
    if (!moveIntoPlace(made / debName, debFile, error) || !moveIntoPlace(made / tarName, tarFile, error) ||
        (windows && !moveIntoPlace(made / zipName, zipFile, error)))
        return failed(error);

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    out << "Bundled " << info.package << " " << info.version << " (" << files.size() << " files of the game"
        << (icon.own ? "" : ", the default icon: " + icon.reason) << ") in "
        << static_cast<int>(seconds * 10 + 0.5) / 10.0 << " s:\n"
        << "  " << debFile.string() << " (" << debSize / 1024 << " KiB)\n"
        << "  " << tarFile.string() << " (" << tarSize / 1024 << " KiB)\n";
    if (windows) out << "  " << zipFile.string() << " (" << zipSize / 1024 << " KiB)\n";
    out << std::flush;
    return {};
}

}  // namespace orv
