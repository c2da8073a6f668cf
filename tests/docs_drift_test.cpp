// The reference in docs/ against what the engine registers: every library function, object
// method, script global, callback the engine calls, component type, command-line option and
// settings key must be documented, and docs/ must document nothing the engine does not have.
// The engine's side comes from the engine itself: a scene that walks its own script globals, the
// factory's type table, the callback table, `orv --help`, and the settings start-up reads and its key list.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "DocsReference.h"
#include "EngineCommand.h"
#include "GameFolder.h"
#include "PrivateDisplay.h"
#include "Release.h"
#include "Settings.h"
#include "lua/ComponentFactory.h"
#include "lua/ScriptCallbacks.h"
#include "tools/CommandLine.h"

using namespace orv::test;

namespace {

struct EngineNames {
    std::set<std::string> libraries;         // "time"
    std::set<std::string> libraryFunctions;  // "time.seconds"
    std::set<std::string> methods;
    std::map<std::string, std::string> constants;  // "keys.Space" -> "57"
    std::set<std::string> globals;
    std::map<std::string, std::string> aliases;  // "test" -> "gameObject": the same functions
    std::set<std::string> callbacks;
    std::set<std::string> componentTypes;
    std::set<std::string> options;
    std::set<std::string> settings;
};

// The scene's chunk notes the globals that exist before the engine installs its own (the Lua
// standard libraries and the chunk's own function); "init" then prints what the engine added.
constexpr const char* kProbeScene = R"LUA(
local before = {}

local function functionsOf(t, into)
  for k, v in pairs(t) do
    if type(k) == "string" and type(v) == "function" and k:sub(1, 2) ~= "__" then into[k] = v end
  end
end

-- A library's functions: its own fields and those its metatable lends ("keys" holds codes and
-- gets its functions from the metatable "orv.keys").
local function libraryFunctions(t)
  local found = {}
  functionsOf(t, found)
  local mt = getmetatable(t)
  if type(mt) == "table" then
    functionsOf(mt, found)
    if type(mt.__index) == "table" then functionsOf(mt.__index, found) end
  end
  return found
end

local function sameFunctions(a, b)
  for k, v in pairs(a) do if b[k] ~= v then return false end end
  for k, v in pairs(b) do if a[k] ~= v then return false end end
  return next(a) ~= nil
end

function init()
  local libs = {}
  for name, value in pairs(_G) do
    if not before[name] then
      print("[probe] global " .. name)
      if type(value) == "table" then libs[name] = libraryFunctions(value) end
    end
  end
  for name, fns in pairs(libs) do
    print("[probe] library " .. name)
    for f in pairs(fns) do print("[probe] function " .. name .. "." .. f) end
    for k, v in next, _G[name] do
      if type(k) == "string" and type(v) ~= "function" then print("[probe] constant " .. name .. "." .. k .. " " .. tostring(v)) end
    end
    for other, otherFns in pairs(libs) do
      if other < name and sameFunctions(fns, otherFns) then print("[probe] alias " .. name .. " " .. other) end
    end
  end
  local methods = {}
  functionsOf(getmetatable(parent), methods)
  for m in pairs(methods) do print("[probe] method " .. m) end
  print("[probe] done")
  util.exitGame()
end

-- Last in the chunk, so that "init" counts as the script's own.
for name in pairs(_G) do before[name] = true end
)LUA";

// The options a --help text lists: the lines that start with spaces and "--".
std::set<std::string> helpOptions(const std::string& help) {
    static const std::regex option(R"(^\s+(--[a-z][a-z-]*))");
    std::set<std::string> names;
    for (const std::string& line : linesOf(help)) {
        std::smatch m;
        if (std::regex_search(line, m, option)) names.insert(m.str(1));
    }
    return names;
}

// A manual page as `man` shows it (plain text, its reader's minus signs as "-"), and what its
// formatter said about it on standard error (lintian reads the page the same way).
struct RenderedPage {
    std::string text;
    std::string warnings;
};

RenderedPage renderManualPage(const std::string& page, const std::string& scratch) {
    const std::string err = scratch + ".err";
    RenderedPage rendered;
    rendered.text = capture("LC_ALL=C.UTF-8 MANWIDTH=120 MAN_KEEP_FORMATTING= man --warnings -E UTF-8 -l " +
                            shellQuoted(page) + " 2>" + shellQuoted(err) + " | col -bx");
    rendered.warnings = readText(err);
    // Strict groff: every warning on (-ww), output thrown away (-z).
    rendered.warnings += capture("groff -ww -man -z " + shellQuoted(page) + " 2>&1");
    for (const char* minus : {"\xe2\x88\x92", "\xe2\x80\x90"})
        for (std::size_t at; (at = rendered.text.find(minus)) != std::string::npos;) rendered.text.replace(at, 3, "-");
    return rendered;
}

// The options of a rendered page's OPTIONS section: its lines that start with the section's
// indentation and "--".
std::set<std::string> manualPageOptions(const std::string& text) {
    std::set<std::string> names;
    bool inOptions = false;
    static const std::regex option(R"(^ {7}(--[a-z][a-z-]*))");
    for (const std::string& line : linesOf(text)) {
        if (!line.empty() && line[0] != ' ') inOptions = line == "OPTIONS";
        std::smatch m;
        if (inOptions && std::regex_search(line, m, option)) names.insert(m.str(1));
    }
    return names;
}

EngineNames engineNames() {
    EngineNames names;
    GameFolder game;
    // No settings at all: start-up names every key it reads, with its default.
    game.write("lua/settings.lua", "-- every key left out\n");
    game.scene(kProbeScene);
    EngineRun run = runScene(game);
    EXPECT_TRUE(run.hasLine("[probe] done")) << run.out << run.err;

    static const std::regex setting(R"re(^Setting "([^"]+)" is not defined in settings.lua)re");
    for (const std::string& line : linesOf(run.out)) {
        std::smatch m;
        auto rest = [&](const char* prefix) -> std::string {
            std::string p = std::string("[probe] ") + prefix + " ";
            return line.rfind(p, 0) == 0 ? line.substr(p.size()) : std::string();
        };
        if (std::regex_search(line, m, setting)) names.settings.insert(m.str(1));
        if (auto s = rest("global"); !s.empty()) names.globals.insert(s);
        if (auto s = rest("library"); !s.empty()) names.libraries.insert(s);
        if (auto s = rest("function"); !s.empty()) names.libraryFunctions.insert(s);
        if (auto s = rest("method"); !s.empty()) names.methods.insert(s);
        if (auto s = rest("constant"); !s.empty()) names.constants[s.substr(0, s.find(' '))] = s.substr(s.find(' ') + 1);
        if (auto s = rest("alias"); !s.empty()) {
            // "alias A B": A holds the same functions as B (B the name that sorts first).
            std::string a = s.substr(0, s.find(' ')), b = s.substr(s.find(' ') + 1);
            names.aliases[a] = b;
        }
    }
    // An alias library is documented once, under the name it shares its functions with.
    for (const auto& [alias, original] : names.aliases) {
        (void)original;
        for (auto it = names.libraryFunctions.begin(); it != names.libraryFunctions.end();)
            it = it->rfind(alias + ".", 0) == 0 ? names.libraryFunctions.erase(it) : std::next(it);
    }

    for (const char* callback : orv::callbacks::kEngineCallbacks) names.callbacks.insert(callback);
    // Optional keys print nothing when left out: the settings reader's own key list names them.
    for (const std::string& key : orv::settingKeyNames()) names.settings.insert(key);
    for (const char* type : orv::componentTypeNames()) names.componentTypes.insert(type);

    // The options `orv --help` lists, each of which the parser must know.
    EngineRun help = runOrv(game.path(), "--help", game.path() + "/help");
    names.options = helpOptions(help.out);
    return names;
}

// The documented names that the engine lacks and the engine's names that docs/ lacks.
void expectSame(const char* kind, const std::set<std::string>& engine, const std::set<std::string>& documented,
                const DocsReference& docs) {
    std::string missing, stale;
    for (const std::string& name : engine)
        if (!documented.count(name)) missing += "\n  " + name;
    for (const std::string& name : documented)
        if (!engine.count(name)) stale += "\n  " + name + " (" + docs.where.at(name) + ")";
    EXPECT_TRUE(missing.empty()) << kind << " the engine has but docs/ does not document:" << missing;
    EXPECT_TRUE(stale.empty()) << kind << " docs/ documents but the engine does not have:" << stale;
}

std::set<std::string> namesOf(const std::map<std::string, std::string>& constants) {
    std::set<std::string> names;
    for (const auto& [name, value] : constants) names.insert(name);
    return names;
}

// Library constants ("keys.Space"): the same names, and docs/ gives each its value.
void expectSameConstants(const std::map<std::string, std::string>& engine,
                         const std::map<std::string, std::string>& documented, const DocsReference& docs) {
    expectSame("Library constants", namesOf(engine), namesOf(documented), docs);
    for (const auto& [name, value] : engine) {
        auto it = documented.find(name);
        if (it == documented.end()) continue;
        EXPECT_EQ(it->second, value) << name << " (" << docs.where.at(name) << ") has another value in the engine";
    }
}

}  // namespace

TEST(DocsDrift, TheReferenceDocumentsExactlyWhatTheEngineRegisters) {
    EngineNames engine = engineNames();
    // The probe itself must have found the interface, or the comparison says nothing.
    ASSERT_GT(engine.libraryFunctions.size(), 20u);
    ASSERT_GT(engine.methods.size(), 30u);
    ASSERT_GE(engine.settings.size(), 10u);
    ASSERT_GE(engine.options.size(), 5u);

    DocsReference docs = readDocsReference(sourceDir() + "/docs", engine.libraries);
    // A documented alias library's functions are the original's.
    for (const auto& [alias, original] : engine.aliases) {
        std::set<std::string> renamed;
        for (const std::string& f : docs.libraryFunctions)
            renamed.insert(f.rfind(alias + ".", 0) == 0 ? original + f.substr(alias.size()) : f);
        docs.libraryFunctions = renamed;
    }
    expectSame("Library functions", engine.libraryFunctions, docs.libraryFunctions, docs);
    expectSame("Object methods", engine.methods, docs.methods, docs);
    expectSame("Script globals", engine.globals, docs.globals, docs);
    expectSame("Callbacks", engine.callbacks, docs.callbacks, docs);
    expectSame("Component types", engine.componentTypes, docs.componentTypes, docs);
    expectSame("Command-line options", engine.options, docs.options, docs);
    expectSame("Settings keys", engine.settings, docs.settings, docs);
    expectSameConstants(engine.constants, docs.constants, docs);

    // Every option the help lists is one the parser takes.
    for (const std::string& option : engine.options) {
        orv::CommandLine cl = orv::parseCommandLine({option, "x"});
        EXPECT_EQ(cl.error.find("unknown option"), std::string::npos) << option << ": " << cl.error;
    }
}

// The manual pages the build wrote list the options of their program's --help and docs/tools.md
// (the orv table and the autopilot's), and `man` reads them without a warning.
TEST(DocsDrift, TheManualPagesListTheOptionsOfHelpAndTheDocs) {
    GameFolder work;
    const DocsReference docs = readDocsReference(sourceDir() + "/docs", {});
    struct Page {
        const char* program;
        const char* file;
        const std::set<std::string>& documented;
    };
    const Page pages[] = {{ORV_BINARY, "orv.1", docs.options}, {ORV_AUTOPILOT, "orv_autopilot.1", docs.autopilotOptions}};
    for (const Page& page : pages) {
        SCOPED_TRACE(page.file);
        EngineRun help = runProgram(page.program, work.path(), "--help", work.path() + "/" + page.file);
        ASSERT_EQ(help.exitCode, 0) << help.out << help.err;
        const std::set<std::string> listed = helpOptions(help.out);
        ASSERT_GE(listed.size(), 4u) << help.out;

        const std::string file = manualPageDir() + "/" + page.file;
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
        const RenderedPage rendered = renderManualPage(file, work.path() + "/" + page.file);
        EXPECT_EQ(rendered.warnings, "") << rendered.text;
        EXPECT_EQ(manualPageOptions(rendered.text), listed) << rendered.text;
        EXPECT_EQ(page.documented, listed);
        // The page names the release the build is of, and its NAME line is one whatis reads.
        EXPECT_NE(rendered.text.find("orv " + releaseVersion()), std::string::npos) << rendered.text;
        EXPECT_EQ(std::system(("lexgrog " + shellQuoted(file) + " >/dev/null").c_str()), 0);
        // The page installed is the same page, compressed.
        EXPECT_EQ(capture("gzip -dc " + shellQuoted(file + ".gz") + " | md5sum"), capture("md5sum < " + shellQuoted(file)));
    }
}

// The editors' definitions the build wrote into the template from docs/ (meta/orv.lua) define
// exactly what the engine registers: every library function, object method, global, callback and
// library constant (with its value).
TEST(DocsDrift, TheEditorDefinitionsDefineExactlyWhatTheEngineRegisters) {
    EngineNames engine = engineNames();
    ASSERT_GT(engine.methods.size(), 30u);
    std::string metaPath = (std::filesystem::path(ORV_BINARY).parent_path() / "template" / "meta" / "orv.lua").string();
    std::string meta = readText(metaPath);
    ASSERT_FALSE(meta.empty()) << metaPath;

    DocsReference defined;  // what meta/orv.lua defines, sorted like the reference's names
    static const std::regex libraryFunction(R"(^function (\w+)\.(\w+)\()");
    static const std::regex method(R"(^function gameObject_methods:(\w+)\()");
    static const std::regex callback(R"(^function (\w+)\()");
    static const std::regex global(R"(^(\w+) = )");
    static const std::regex constant(R"(^(\w+\.\w+) = (-?\d+)$)");
    for (const std::string& line : linesOf(meta)) {
        std::smatch m;
        std::string name;
        if (std::regex_search(line, m, libraryFunction)) defined.libraryFunctions.insert(name = m.str(1) + "." + m.str(2));
        else if (std::regex_search(line, m, method)) defined.methods.insert(name = m.str(1));
        else if (std::regex_search(line, m, callback)) defined.callbacks.insert(name = m.str(1));
        else if (std::regex_search(line, m, global)) defined.globals.insert(name = m.str(1));
        else if (std::regex_search(line, m, constant)) defined.constants[name = m.str(1)] = m.str(2);
        if (!name.empty()) defined.where.emplace(name, metaPath);
    }
    expectSame("Library functions (meta/orv.lua)", engine.libraryFunctions, defined.libraryFunctions, defined);
    expectSame("Object methods (meta/orv.lua)", engine.methods, defined.methods, defined);
    expectSame("Script globals (meta/orv.lua)", engine.globals, defined.globals, defined);
    expectSame("Callbacks (meta/orv.lua)", engine.callbacks, defined.callbacks, defined);
    expectSameConstants(engine.constants, defined.constants, defined);
}

// The reader of docs/ itself: each kind of entry is found where the reference writes it, and
// prose, code blocks and other tables are not taken for entries.
TEST(DocsDrift, TheDocsReaderFindsEntriesByTheirShapeAndTable) {
    const char* markdown = R"MD(
Prose mentions `time.fake()` and `obj:notAMethod()`: not entries.

| Function | Arguments | Result |
|---|---|---|
| `time.seconds()` | | seconds |
| `keys:pressed(k)`, `obj:getName()` | | |
| `update()`, `ontriggerenter(o)` | | |
| any name | `notes.x()` | |

- `obj:playSound()` – plays; `obj:stopSound()` later in the item is prose.
- `audio.buffer(file)` or `audio.play(file)` – two
  entries.

```lua
-- code: `obj:inCode()`
| `code.table()` | |
```

| Type name | Arguments |
|---|---|
| "light", "pointlight" | radius |

| Key | Meaning |
|---|---|
| `width` | window width |

| Global | Value |
|---|---|
| `parent` | the object |

| Option | Meaning |
|---|---|
| `--record FILE` | records |

| Autopilot option | Meaning |
|---|---|
| `--route win\|lose` | the route |

| Constant | Code |
|---|---|
| `keys.A` … `keys.C` | 0 … 2 |
| `keys.F9` … `keys.F11`, `keys.Pause` | 8, 9, 10 and 11 |
| `keys.Space`, `keys.Tab` | 57 (too few values: none is taken) |
)MD";
    DocsReference r;
    readMarkdown(markdown, "x.md", {"time", "keys", "audio"}, r);
    EXPECT_EQ(r.libraryFunctions, (std::set<std::string>{"time.seconds", "keys.pressed", "audio.buffer", "audio.play"}));
    EXPECT_EQ(r.methods, (std::set<std::string>{"getName", "playSound"}));
    EXPECT_EQ(r.callbacks, (std::set<std::string>{"update", "ontriggerenter"}));
    EXPECT_EQ(r.componentTypes, (std::set<std::string>{"light", "pointlight"}));
    EXPECT_EQ(r.settings, (std::set<std::string>{"width"}));
    EXPECT_EQ(r.globals, (std::set<std::string>{"parent"}));
    EXPECT_EQ(r.options, (std::set<std::string>{"--record"}));
    EXPECT_EQ(r.autopilotOptions, (std::set<std::string>{"--route"}));
    EXPECT_EQ(r.constants, (std::map<std::string, std::string>{{"keys.A", "0"}, {"keys.B", "1"}, {"keys.C", "2"},
                                                                {"keys.F9", "8"}, {"keys.F10", "9"}, {"keys.F11", "10"},
                                                                {"keys.Pause", "11"}, {"keys.Space", ""}, {"keys.Tab", ""}}));

    // What the reference says of each name, for the editors' definitions: a row's other cells
    // under their headings, a list item's text after its names (over all its lines).
    auto entry = [&](const std::string& name) {
        for (const orv::test::DocsEntry& e : r.entries)
            if (e.name == name) return e;
        ADD_FAILURE() << name << " has no entry";
        return orv::test::DocsEntry{};
    };
    EXPECT_EQ(entry("time.seconds").signature, "time.seconds()");
    EXPECT_EQ(entry("time.seconds").headings, (std::vector<std::string>{"Arguments", "Result"}));
    EXPECT_EQ(entry("time.seconds").details, (std::vector<std::string>{"", "seconds"}));
    EXPECT_EQ(entry("audio.play").details, (std::vector<std::string>{"– two entries."}));
    EXPECT_TRUE(entry("audio.play").headings.empty());
    EXPECT_EQ(entry("ontriggerenter").signature, "ontriggerenter(o)");
}
