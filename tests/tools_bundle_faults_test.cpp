// `orv --bundle` on folders as they really look and with the mistakes authors really make: links
// to shared assets, to the output folder and out of the game, unreadable folders, pipes, names
// no package can carry, a failing packer, a stop asked half-way. Nothing is lost, nothing leaks,
// nothing that existed before is changed unless the bundle succeeds.
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "EngineCommand.h"
#include "GameFolder.h"
#include "tools/BundleFiles.h"

using namespace orv::test;
namespace fs = std::filesystem;

namespace {

// A temporary folder any user may enter (the unreadable-folder case runs the walk as another user).
struct ScratchFolder {
    fs::path path;
    // mkdtemp replaces the six X characters inside the buffer it is given, so the template has to
    // be a writable string and not a literal.
    ScratchFolder() {
        std::string templ = (fs::temp_directory_path() / "orv-bundle-test-XXXXXX").string();
        path = mkdtemp(templ.data());
        // mkdtemp creates the folder with mode 0700. Left like that, the walk under user 65534
        // would be stopped at this folder and would never get as far as 'locked'.
        fs::permissions(path, fs::perms(0755));
    }
    // Gives each entry its owner rights back before deleting, because the walk test leaves
    // 'locked' with mode 0 and remove_all could not list it when run by an ordinary user.
    ~ScratchFolder() {
        std::error_code ec;
        // The iterator hands out a folder before it descends into it, so the rights added in the
        // body are in place when its contents are read. With nofollow a link never passes the new
        // mode on to its target.
        for (const auto& entry : fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec))
            fs::permissions(entry.path(), fs::perms(0755), fs::perm_options::add | fs::perm_options::nofollow, ec);
        fs::remove_all(path, ec);
    }
    // Creates the missing parent folders first, since ofstream makes none. The default text serves
    // files of which only the presence matters.
    void write(const std::string& relative, const std::string& text = "x") const {
        fs::create_directories((path / relative).parent_path());
        std::ofstream(path / relative, std::ios::binary) << text;
    }
};

std::string fileBytes(const fs::path& path) { return readText(path.string()); }

// A program on a PATH of the test's own, in front of the real ones.
void fakeProgram(const fs::path& dir, const std::string& name, const std::string& script) {
    // The stream is a temporary, closed at the end of its statement. That matters because Linux
    // refuses to execute a file that is still open for writing.
    fs::create_directories(dir);
    std::ofstream(dir / name) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(dir / name, fs::perms(0755));
}

// Looks at what the walk recorded, not at the disk: the path must equal the recorded relative path
// in full.
bool hasFile(const orv::GameFiles& files, const std::string& relative) {
    return std::any_of(files.files.begin(), files.files.end(), [&](const orv::BundledFile& f) { return f.relative == relative; });
}

// Gives an empty string when no such link was recorded, so comparing the result with a real target
// fails both for a missing link and for a wrong one.
std::string linkTarget(const orv::GameFiles& files, const std::string& relative) {
    for (const orv::BundledLink& link : files.links)
        if (link.relative == relative) return link.target;
    return "";
}

// rfind with position 0 matches only at the start of a note, which leaves the rest of the wording
// free.
bool hasNote(const orv::GameFiles& files, const std::string& start) {
    return std::any_of(files.notes.begin(), files.notes.end(), [&](const std::string& n) { return n.rfind(start, 0) == 0; });
}

// Lays out the whole result of a walk for failure messages, so that one failed check shows
// everything that was selected.
std::string describe(const orv::GameFiles& files) {
    std::string text = "files:";
    for (const auto& f : files.files) text += " " + f.relative;
    text += "\nlinks:";
    for (const auto& l : files.links) text += " " + l.relative + "->" + l.target;
    text += "\nnotes:\n";
    for (const auto& n : files.notes) text += "  " + n + "\n";
    return text + "error: " + files.error;
}

}  // namespace

// Builds one tree and walks it twice with different output folders, then adds an unreadable folder
// and walks once more. That folder has to come last, as it makes any walk fail.
TEST(BundleWalk, RealFoldersKeepTheirNamesAndLinksAreFollowedOnlyWhereTheyShouldBe) {
    ScratchFolder root;
    // The game lies beside outside/, home/ and dist/, so a link starting with ../ leaves the game
    // but stays within the scratch folder.
    const fs::path game = root.path / "mygame";
    root.write("mygame/lua/scene.lua", "function init() end\n");
    root.write("mygame/textures/wall.dds", "dds");
    root.write("mygame/textures/deep/floor.dds", "dds");
    // Shared assets: many links to one real folder, whatever order the walk meets them in.
    for (char c = 'a'; c <= 'h'; ++c) fs::create_directory_symlink("textures", game / (std::string("tex_") + c));
    // A link's target is read from the folder that holds the link: from lua/, ../textures/deep is
    // the game's own textures/deep.
    fs::create_directory_symlink("../textures/deep", game / "lua/deep");
    // Out of the game: a file, a folder (followed with a note), a hidden folder (never followed).
    root.write("outside/font.ttf", "font");
    root.write("outside/assets/x.png", "png");
    root.write("home/.ssh/id_rsa", "secret");
    fs::create_symlink("../outside/font.ttf", game / "shared_font.ttf");
    // Two links to the same outside folder. The files are expected once, under assets/, and
    // assets_again as a link to that packed copy.
    fs::create_directory_symlink("../outside/assets", game / "assets");
    fs::create_directory_symlink("../outside/assets", game / "assets_again");
    fs::create_directory_symlink("../home/.ssh", game / "keys");
    // Neither the link's name nor id_rsa starts with a dot. Only the folder that holds the target
    // shows that it is hidden.
    fs::create_symlink("../home/.ssh/id_rsa", game / "key.txt");
    fs::create_symlink("nowhere", game / "broken");
    // Opening a pipe for reading blocks until something writes to it, so a walk or copy that
    // treated this as a picture would hang.
    mkfifo((game / "pipe.png").c_str(), 0644);
    // Earlier bundles of this game wherever they lie; other packages stay.
    root.write("mygame/old/mygame_0.0.9_amd64.deb", "old");
    root.write("mygame/old/mygame-0.0.9-linux-x86_64.tar.gz", "old");
    root.write("mygame/old/mygame-0.0.9-windows-x86_64.zip", "old");
    root.write("mygame/old/other_1.0_amd64.deb", "kept");
    // The output folder: outside, reached through a link; and inside, named by another path.
    root.write("dist/mygame_0.1.0_amd64.deb", "new");
    fs::create_directory_symlink("../dist", game / "dist");
    root.write("mygame/build/result.bin", "output");
    // Through this link the output folder is called gamelink/build, a path that does not begin
    // with the game's path. Only resolving the link shows that it is the game's own build/.
    fs::create_directory_symlink("mygame", root.path / "gamelink");

    for (const std::string& output : {(root.path / "dist").string(), (root.path / "gamelink/build").string()}) {
        orv::GameFiles files = orv::selectGameFiles(game.string(), output, "mygame");
        const std::string shown = output + "\n" + describe(files);
        EXPECT_TRUE(files.error.empty()) << shown;
        for (const char* packed : {"lua/scene.lua", "textures/wall.dds", "textures/deep/floor.dds", "shared_font.ttf",
                                   "assets/x.png", "old/other_1.0_amd64.deb"})
            EXPECT_TRUE(hasFile(files, packed)) << packed << "\n" << shown;
        // In name order tex_a comes before textures, since '_' sorts before 't'. The real folder
        // must keep the files even when a link to it is met first.
        for (char c = 'a'; c <= 'h'; ++c) EXPECT_EQ(linkTarget(files, std::string("tex_") + c), "textures") << shown;
        EXPECT_EQ(linkTarget(files, "lua/deep"), "../textures/deep") << shown;
        EXPECT_EQ(linkTarget(files, "assets_again"), "assets") << shown;
        for (const auto& f : files.files) {
            // A file under tex_ would be a second copy of one already packed under textures/.
            EXPECT_EQ(f.relative.rfind("tex_", 0), std::string::npos) << f.relative;
            EXPECT_EQ(f.relative.find("mygame_0.0.9"), std::string::npos) << f.relative;
            EXPECT_EQ(f.relative.find("mygame-0.0.9"), std::string::npos) << f.relative;
            // Checks the source and not the packed name: a key reached through 'key.txt' would
            // carry a harmless name, and only its source shows where it came from.
            EXPECT_EQ(f.source.find(".ssh"), std::string::npos) << f.relative;
            EXPECT_NE(f.relative, "pipe.png");
            // Holds in the second round too, where the output folder is build/ and dist is just a
            // link out of the game: the one file in it is named like a bundle of mygame.
            EXPECT_EQ(f.relative.rfind("dist/", 0), std::string::npos) << f.relative;
        }
        EXPECT_TRUE(hasNote(files, "Packed from outside the game folder: 'shared_font.ttf'")) << shown;
        EXPECT_TRUE(hasNote(files, "Packed from outside the game folder: 'assets'")) << shown;
        EXPECT_TRUE(hasNote(files, "Not followed: 'keys' links into a hidden folder")) << shown;
        EXPECT_TRUE(hasNote(files, "Not followed: 'key.txt' links into a hidden folder")) << shown;
        EXPECT_TRUE(hasNote(files, "Left out 'pipe.png': a named pipe")) << shown;
        EXPECT_TRUE(hasNote(files, "Left out 'broken': the link leads nowhere")) << shown;
        // The build folder is left out only where it is the output folder.
        EXPECT_EQ(hasFile(files, "build/result.bin"), output == (root.path / "dist").string()) << shown;
    }

    // A folder that cannot be read fails the walk, naming it (as an unreadable file fails).
    root.write("mygame/locked/level.lua", "x");
    // The file had to be written first, because with mode 0 an ordinary user can no longer create
    // anything in the folder.
    fs::permissions(game / "locked", fs::perms(0));
    // Runs the walk in a forked child and brings its error text back through a pipe. The change of
    // user cannot be undone, so it must not happen in the test process itself.
    auto walkAsOtherUser = [&] {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        // The child gives up its group before its user, because after setuid it would no longer
        // have the right to change the group. Exit code 3 means that the change failed, 4 that the
        // error text was not written whole.
        pid_t child = fork();
        if (child == 0) {
            // Root reads every folder: the walk runs as an ordinary user.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            std::string error = orv::selectGameFiles(game.string(), "", "mygame").error;
            ssize_t written = write(pipeFds[1], error.data(), error.size());
            // _exit ends the child on the spot. Returning instead would run the ScratchFolder
            // destructor in the child and delete the tree that the parent still uses.
            _exit(written == static_cast<ssize_t>(error.size()) ? 0 : 4);
        }
        // The read loop ends only when every write end is closed. If the parent kept its own open,
        // it would wait for ever.
        close(pipeFds[1]);
        std::string error;
        char buffer[512];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<size_t>(n));
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal fails here too, not only one with a non-zero exit code.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return error;
    };
    EXPECT_EQ(walkAsOtherUser(), "cannot read the folder 'locked': Permission denied");
}

// Makes one good bundle, remembers its bytes, and then lets several runs fail in the same output
// folder.
TEST(Bundle, AFailureLeavesTheEarlierBundlesAsTheyWere) {
    GameFolder work;
    const fs::path root = work.path();
    ASSERT_EQ(runOrv(work.path(), "--new keep", work.path() + "/new").exitCode, 0);
    // All runs get this folder as TMPDIR, so anything they leave behind can be seen at the end.
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    const std::string env = "TMPDIR=" + shellQuoted(tmp.string());
    EngineRun first = runOrv(work.path(), "--bundle out keep", work.path() + "/first", 300, env);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    const fs::path deb = root / "out/keep_0.1.0_amd64.deb", archive = root / "out/keep-0.1.0-linux-x86_64.tar.gz";
    const std::string debBytes = fileBytes(deb), archiveBytes = fileBytes(archive);
    // Guards the comparisons below: two empty strings would be equal as well and prove nothing.
    ASSERT_GT(debBytes.size(), 100000u);
    ASSERT_GT(archiveBytes.size(), 100000u);

    // dpkg-deb fails after writing half a package: the earlier bundles stay, byte for byte.
    const fs::path fakes = root / "fakes";
    // The shell loop leaves the last argument in $last, which is where dpkg-deb is told to write
    // the package. The fake spoils that file before it fails.
    fakeProgram(fakes, "dpkg-deb", "for a; do last=$a; done\necho broken > \"$last\"\necho 'dpkg-deb: error: it broke' >&2\nexit 2");
    EngineRun failing = runOrv(work.path(), "--bundle out keep", work.path() + "/failing", 300,
                               env + " PATH=" + shellQuoted(fakes.string()) + ":\"$PATH\"");
    EXPECT_EQ(failing.exitCode, 1) << failing.out << failing.err;
    EXPECT_NE(failing.err.find("dpkg-deb (building " + deb.string() + ") failed (exit code 2)"), std::string::npos)
        << failing.err;
    EXPECT_EQ(failing.out.find("Bundled"), std::string::npos) << failing.out;
    // The fake overwrites the path it was given, so this would fail if that path were the finished
    // package and nothing restored it. Comparing inside EXPECT_TRUE keeps a failure from printing
    // the binary contents.
    EXPECT_TRUE(fileBytes(deb) == debBytes);
    EXPECT_TRUE(fileBytes(archive) == archiveBytes);

    // Refused before anything is built: a name no package can carry, folders at the outputs' paths.
    std::ofstream(root / "keep/lua/bad\nname.lua") << "-- a line break in the name\n";
    EngineRun badName = runOrv(work.path(), "--bundle out keep", work.path() + "/badname", 60, env);
    EXPECT_EQ(badName.exitCode, 2) << badName.err;
    // The message shows the line break as a backslash and an n, so it stays on one line.
    EXPECT_NE(badName.err.find("cannot carry: 'lua/bad\\nname.lua'; rename it"), std::string::npos) << badName.err;
    // Left in place, this file would make the next runs end with 2 as well, for the wrong reason.
    fs::remove(root / "keep/lua/bad\nname.lua");
    fs::remove(archive);
    fs::create_directories(archive);
    EngineRun folderAtArchive = runOrv(work.path(), "--bundle out keep", work.path() + "/folder", 60, env);
    EXPECT_EQ(folderAtArchive.exitCode, 2) << folderAtArchive.err;
    EXPECT_NE(folderAtArchive.err.find("cannot write the bundle '" + archive.string() + "': it exists and is not a file"),
              std::string::npos)
        << folderAtArchive.err;
    // fs::remove deletes a folder only when it is empty and throws otherwise, so this also shows
    // that nothing was put into it.
    fs::remove(archive);
    // The package is moved aside, not deleted, so that its bytes can still be compared after the
    // refusal.
    fs::rename(deb, root / "saved.deb");
    fs::create_directories(deb);
    EngineRun folderAtDeb = runOrv(work.path(), "--bundle out keep", work.path() + "/folderdeb", 60, env);
    EXPECT_EQ(folderAtDeb.exitCode, 2) << folderAtDeb.err;
    EXPECT_TRUE(fs::is_empty(deb));
    // The archive's path was free this time, yet no archive may appear: the refusal has to come
    // before either output is written.
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_TRUE(fileBytes(root / "saved.deb") == debBytes);
    // No staging folder is left behind by any of them.
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST(Bundle, CtrlCAndSigtermStopItAndLeaveNothingBehind) {
    GameFolder work;
    const fs::path root = work.path();
    ASSERT_EQ(runOrv(work.path(), "--new stopme", work.path() + "/new").exitCode, 0);
    // A packing step that takes long: the stop comes while it runs.
    const fs::path fakes = root / "fakes", marker = root / "packing";
    // The marker tells the test that packing has begun. With exec the script's process becomes the
    // sleep itself, so no second process is left when it is ended.
    fakeProgram(fakes, "dpkg-shlibdeps", "touch " + shellQuoted(marker.string()) + "\nexec sleep 60");
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const fs::path tmp = root / ("tmp" + std::to_string(sig));
        fs::create_directories(tmp);
        // The marker of the first round would end the wait at once, and the signal would come
        // before packing had begun.
        fs::remove(marker);
        const std::string env = "TMPDIR=" + shellQuoted(tmp.string()) + " PATH=" + shellQuoted(fakes.string()) + ":\"$PATH\"";
        // runOrv returns only when the program has ended, so it runs on a second thread while this
        // one sends the signal. If an assertion leaves the loop early, the future's destructor
        // still waits for that thread.
        auto running = std::async(std::launch::async, [&] {
            return runOrv(work.path(), "--bundle stopped-here stopme", work.path() + "/stop" + std::to_string(sig), 120, env);
        });
        // Waits up to 600 x 100 ms, one minute, and goes on as soon as the marker exists.
        for (int i = 0; i < 600 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(fs::exists(marker));
        // Without this, the check for an empty folder after the stop could pass merely because the
        // staging folder was somewhere else.
        ASSERT_FALSE(fs::is_empty(tmp)) << "the staging folder is where the test looks";
        // Only this run: other tests may be bundling meanwhile.
        std::string kill = "pkill -" + std::to_string(sig) + " -f " +
                           shellQuoted(std::string("^") + ORV_BINARY + " --bundle stopped-here stopme");
        // pkill returns 0 only if it signalled at least one process.
        ASSERT_EQ(std::system(kill.c_str()), 0);
        EngineRun stopped = running.get();
        // The shell's convention for a program ended by a signal: 130 for SIGINT (2), 143 for
        // SIGTERM (15).
        EXPECT_EQ(stopped.exitCode, 128 + sig) << stopped.err;
        EXPECT_NE(stopped.err.find(sig == SIGINT ? "stopped by SIGINT: nothing was written" : "stopped by SIGTERM"),
                  std::string::npos)
            << stopped.err;
        EXPECT_TRUE(fs::is_empty(tmp));
        EXPECT_FALSE(fs::exists(root / "stopped-here/stopme_0.1.0_amd64.deb"));
    }
}

TEST(Bundle, SaysWhyTheIconIsNotUsedAndSquaresAWideOne) {
    GameFolder work;
    const fs::path root = work.path();
    ASSERT_EQ(runOrv(work.path(), "--new icons", work.path() + "/new").exitCode, 0);
    const fs::path game = root / "icons";
    // A wide picture: red, 64 x 32.
    sf::Image wide;
    wide.create(64, 32, sf::Color::Red);
    struct Case {
        const char* name;
        // An ASSERT inside such a function leaves only that function, so the case goes on and the
        // bundle is still made.
        std::function<void()> plant;
        const char* reason;
    };
    const Case cases[] = {
        {"a pipe", [&] { mkfifo((game / "icon.png").c_str(), 0644); }, "the default icon: icon.png is not a regular file"},
        {"text", [&] { std::ofstream(game / "icon.png") << "not a picture"; }, "the default icon: icon.png is not a PNG image"},
        {"case", [&] { ASSERT_TRUE(wide.saveToFile((game / "Icon.PNG").string())); },
         "the default icon: its icon must be named icon.png, not Icon.PNG"},
        {"none", [] {}, "the default icon: no icon.png in the game folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before planted. Removing a name that does not exist is no error.
        for (const char* old : {"icon.png", "Icon.PNG"}) fs::remove(game / old);
        c.plant();
        EngineRun bundled = runOrv(work.path(), "--bundle out icons", work.path() + "/icon", 120);
        // An icon that cannot be used does not fail the bundle: the default takes its place and
        // the output says why.
        EXPECT_EQ(bundled.exitCode, 0) << bundled.out << bundled.err;
        EXPECT_NE(bundled.out.find(c.reason), std::string::npos) << bundled.out;
    }

    // A picture that is not square is centred on a transparent square.
    fs::remove(game / "Icon.PNG");
    ASSERT_TRUE(wide.saveToFile((game / "icon.png").string()));
    EngineRun bundled = runOrv(work.path(), "--bundle out icons", work.path() + "/wide", 120);
    ASSERT_EQ(bundled.exitCode, 0) << bundled.out << bundled.err;
    EXPECT_EQ(bundled.out.find("the default icon"), std::string::npos) << bundled.out;
    ASSERT_EQ(std::system(("dpkg-deb -x " + shellQuoted(root.string() + "/out/icons_0.1.0_amd64.deb") + " " +
                           shellQuoted(root.string() + "/x")).c_str()),
              0);
    sf::Image icon;
    ASSERT_TRUE(icon.loadFromFile(root.string() + "/x/usr/share/pixmaps/icons.png"));
    // The side grows to the longer edge, 64. The 32 rows of the picture are centred, (64 - 32) / 2
    // = 16, so they fill rows 16 to 47; rows 2 and 61 lie in the margins and row 32 in the
    // picture.
    EXPECT_EQ(icon.getSize(), sf::Vector2u(64, 64));
    EXPECT_EQ(icon.getPixel(32, 2).a, 0);   // margin above
    EXPECT_EQ(icon.getPixel(32, 61).a, 0);  // margin below
    EXPECT_EQ(icon.getPixel(32, 32), sf::Color::Red);
}
