#include "tools/CommandLine.h"

#include <filesystem>
#include <iterator>
#include <utility>

namespace orv {

namespace {

// The options of --help, in its order; the manual page orv(1) is written from the same table.
constexpr OptionInfo kOptions[] = {
    {"--help", "", "print this text and exit"},
    {"--version", "", "print the engine's version (\"orv VERSION\") and exit"},
    {"--new", "FOLDER", "write a small game that runs as it is into FOLDER (new or empty) and exit"},
    {"--editor-files", "",
     "write the files editors read (Lua language server definitions, luacheck\n"
     "settings) into the game folder, replacing older ones, and exit"},
    {"--bundle", "OUTPUT_FOLDER", "pack the game for players into OUTPUT_FOLDER (a .deb, a .tar.gz and, once the Windows engine is built, a Windows .zip) and exit"},
    {"--inspect", "", "open the inspector at start (F1 then hides and shows it)"},
    {"--watch", "", "reload changed scripts, the scene, shaders, textures, meshes and sounds"},
    {"--record", "FILE", "write every frame's duration and sampled input to FILE"},
    {"--replay", "FILE", "run with the frame durations and input recorded in FILE"},
    {"--fast", "", "with --replay: run the frames as fast as the machine allows, drawing few"},
    {"--profile", "FILE", "write the frame profiler's spans to FILE (Chrome trace event format)"},
};

}  // namespace

std::span<const OptionInfo> commandLineOptions() { return kOptions; }

const char* usageIntro() {
    return "Runs the game in GAME_FOLDER (default: the current directory), which holds lua/settings.lua,\n"
           "lua/scene.lua and the game's assets.\n";
}

const char* usageText() {
    // "--" and the environment are not options of the table: the drift test and the manual page
    // compare the table's names with docs/tools.md's option table, where "--" is prose.
    static const std::string text =
        "Usage: orv [options] [GAME_FOLDER]\n" + std::string(usageIntro()) + "\nOptions:\n" + optionHelpLines(kOptions) +
        "  --               take what follows as the game folder, even a name that starts with a dash\n"
        "\n"
        "Environment:\n"
        "  ORV_GAMEPAD_FEED=FILE\n"
        "                   read the gamepads from FILE instead of the devices, at every sampling (one\n"
        "                   line per pad; a relative name is taken from where orv was started)\n";
    return text.c_str();
}

namespace {

namespace fs = std::filesystem;

// Where writing to `name` would end up: absolute, symbolic links followed (also a last one whose
// target does not exist yet, which writing creates), "." and ".." resolved.
fs::path destinationOf(const std::string& name) {
    std::error_code ec;
    fs::path path = fs::absolute(name, ec);
    if (ec) return fs::path(name).lexically_normal();
    // Bounded as the system bounds link chains: a loop of links ends here.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : resolved;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Both exist: the same file, whatever the links that lead there (hard links included).
    if (fs::equivalent(a, b, ec) && !ec) return true;
    return destinationOf(a) == destinationOf(b);
}

}  // namespace

std::string sameFileOptions(const CommandLine& cl) {
    const std::pair<const char*, const std::string*> files[] = {
        {"--record", &cl.recordFile}, {"--replay", &cl.replayFile}, {"--profile", &cl.profileFile}};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            const auto& [first, firstName] = files[i];
            const auto& [second, secondName] = files[j];
            if (firstName->empty() || secondName->empty() || !sameFile(*firstName, *secondName)) continue;
            return std::string(first) + " " + *firstName + " and " + second + " " + *secondName + " name the same file";
        }
    }
    return "";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    auto fail = [&](const std::string& message) {
        if (cl.error.empty()) cl.error = message;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto fileArgument = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return fail("option " + arg + " needs a FILE");
            into = args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
        } else if (arg == "--version") {
            cl.version = true;
        } else if (arg == "--new") {
            if (i + 1 >= args.size() || args[i + 1].empty()) fail("option --new needs a FOLDER");
            else cl.newGame = args[++i];
        } else if (arg == "--editor-files") {
            cl.editorFiles = true;
        } else if (arg == "--bundle") {
            if (i + 1 >= args.size() || args[i + 1].empty()) fail("option --bundle needs an OUTPUT_FOLDER");
            else cl.bundleFolder = args[++i];
        } else if (arg == "--inspect") {
            cl.inspect = true;
        } else if (arg == "--watch") {
            cl.watch = true;
        } else if (arg == "--record") {
            fileArgument(cl.recordFile);
        } else if (arg == "--replay") {
            fileArgument(cl.replayFile);
        } else if (arg == "--profile") {
            fileArgument(cl.profileFile);
        } else if (arg == "--fast") {
            cl.fast = true;
        } else if (arg == "--") {
            // Everything after "--" is a folder, even when it starts with a dash.
            for (++i; i < args.size(); ++i) {
                if (!cl.gameFolder.empty()) fail("more than one game folder given (" + cl.gameFolder + ", " + args[i] + ")");
                else cl.gameFolder = args[i];
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            fail("unknown option " + arg);
        } else if (!cl.gameFolder.empty()) {
            fail("more than one game folder given (" + cl.gameFolder + ", " + arg + ")");
        } else {
            cl.gameFolder = arg;
        }
    }
    if (!cl.recordFile.empty() && !cl.replayFile.empty()) fail("--record and --replay cannot be used together");
    if (cl.fast && cl.replayFile.empty()) fail("--fast needs --replay FILE");
    // --new only writes files: running options or a game folder beside it are a mistake.
    if (!cl.newGame.empty() && (!cl.gameFolder.empty() || cl.inspect || cl.watch || !cl.recordFile.empty() ||
                                !cl.replayFile.empty() || cl.fast))
        fail("--new FOLDER writes a game and exits: it takes no other options and no game folder");
    if (cl.editorFiles && (!cl.newGame.empty() || cl.inspect || cl.watch || !cl.recordFile.empty() ||
                           !cl.replayFile.empty() || cl.fast || !cl.profileFile.empty()))
        fail("--editor-files writes files into the game folder and exits: it takes no other options");
    // --bundle packs the game folder beside it (or the current directory) and runs nothing.
    if (!cl.bundleFolder.empty() && (!cl.newGame.empty() || cl.editorFiles || cl.inspect || cl.watch ||
                                     !cl.recordFile.empty() || !cl.replayFile.empty() || cl.fast ||
                                     !cl.profileFile.empty()))
        fail("--bundle OUTPUT_FOLDER packs a game and exits: it takes no other options, only the game folder");
    return cl;
}

}  // namespace orv
