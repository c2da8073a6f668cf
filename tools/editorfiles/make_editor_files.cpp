// Writes the files that authors' editors read, from the script reference in docs/:
//   meta/orv.lua   definitions for the Lua language server (---@meta): every library function,
//                  object method, callback and global the reference introduces, with its
//                  parameters and what the reference says of it;
//   .luacheckrc    luacheck's settings: the engine's globals and the callbacks it calls.
// Usage: orv_editor_files DOCS_FOLDER OUTPUT_FOLDER. The build runs it into the staged game
// template, so `orv --new` and `orv --editor-files` hand out what the docs of this build say; the
// docs drift test checks the docs against what the engine registers, and the definitions against
// both.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "DocsReference.h"

namespace fs = std::filesystem;
using orv::test::DocsEntry;
using orv::test::DocsReference;
using Kind = DocsEntry::Kind;

namespace {

struct Param {
    std::string name;
    bool optional = false;
};

// "obj:setSound(file [, rolloff])" -> file, rolloff (optional); "util.raycast(...)" -> "...".
std::vector<Param> paramsOf(const std::string& signature) {
    std::vector<Param> params;
    size_t open = signature.find('('), close = signature.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return params;
    std::string inside = signature.substr(open + 1, close - open - 1);
    bool optional = false;
    static const std::regex word(R"(\.\.\.|\[|[A-Za-z_]\w*)");
    for (std::sregex_iterator it(inside.begin(), inside.end(), word), end; it != end; ++it) {
        if (it->str() == "[") optional = true;
        else params.push_back({it->str(), optional});
    }
    return params;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A parameter's type, read loosely from the reference's "Arguments" cell: the cell is written
// for people ("3 numbers", "flag", "key code"), so whatever it does not say plainly stays `any`.
std::string typeOf(const DocsEntry& entry, size_t index, size_t count) {
    if (entry.name == "addComponent" || entry.name == "removeComponent")
        return index == 0 ? "orv.componentType" : "any";
    std::string arguments;
    for (size_t i = 0; i < entry.headings.size() && i < entry.details.size(); ++i)
        if (lower(entry.headings[i]).rfind("argument", 0) == 0) arguments = lower(entry.details[i]);
    if (arguments.empty()) return "any";
    if (arguments.find("number") != std::string::npos) return "number";
    if (arguments.find("flag") != std::string::npos || arguments.find("boolean") != std::string::npos) return "boolean";
    if (arguments.find("key code") != std::string::npos) return "integer";
    if (count == 1 && (arguments == "text" || arguments == "name" || arguments == "function name")) return "string";
    if (count == 1 && arguments.rfind("object", 0) == 0) return "orv.gameObject|nil";
    if (count == 1 && arguments.rfind("the other object", 0) == 0) return "orv.gameObject";
    return "any";
}

// The reference's words as comment lines: "Heading: text" for each cell of a table row.
void describe(std::ostream& out, const DocsEntry& entry) {
    for (size_t i = 0; i < entry.details.size(); ++i) {
        std::string text = entry.details[i];
        if (text.empty()) continue;
        // A list item starts "– what it does" or "→ result – what it does".
        if (entry.headings.empty() && (text.rfind("– ", 0) == 0 || text.rfind("- ", 0) == 0))
            text = text.substr(text.find(' ') + 1);
        std::string heading = i < entry.headings.size() ? entry.headings[i] + ": " : "";
        out << "--- " << heading << text << "\n";
    }
    out << "--- (" << entry.where << ")\n";
}

// A list item written "`obj:isPlaying()` → boolean – ..." names its result's type.
std::string resultTypeOf(const DocsEntry& entry) {
    static const std::regex arrow(R"(^→\s*(boolean|number|integer|string|table)\b)");
    std::smatch m;
    if (entry.headings.empty() && !entry.details.empty() && std::regex_search(entry.details.front(), m, arrow))
        return m.str(1);
    return {};
}

void writeFunction(std::ostream& out, const DocsEntry& entry, const std::string& qualifiedName) {
    describe(out, entry);
    std::vector<Param> params = paramsOf(entry.signature);
    std::string list;
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        if (p.name == "...") {
            out << "---@param ... any\n";
        } else {
            out << "---@param " << p.name << (p.optional ? "?" : "") << " " << typeOf(entry, i, params.size()) << "\n";
        }
        list += (i ? ", " : "") + p.name;
    }
    if (std::string result = resultTypeOf(entry); !result.empty()) out << "---@return " << result << "\n";
    out << "function " << qualifiedName << "(" << list << ") end\n\n";
}

// The entry that says most of each name, in the order the names are first introduced. A name
// shown in an example call (`obj:addComponent("sound", "file.wav")`) gives no parameter names:
// its entries with parameter names come first.
std::vector<const DocsEntry*> bestEntries(const DocsReference& docs, Kind kind) {
    std::vector<const DocsEntry*> order;
    std::map<std::string, size_t> index;
    auto size = [](const DocsEntry* e) {
        size_t n = e->signature.find('"') == std::string::npos ? 1000000 : 0;
        for (const std::string& d : e->details) n += d.size();
        return n;
    };
    for (const DocsEntry& e : docs.entries) {
        if (e.kind != kind) continue;
        auto [it, inserted] = index.emplace(e.name, order.size());
        if (inserted) order.push_back(&e);
        else if (size(&e) > size(order[it->second])) order[it->second] = &e;
    }
    return order;
}

std::string quotedList(const std::set<std::string>& names, const std::string& indent) {
    std::string out, line = indent;
    for (const std::string& n : names) {
        std::string item = "\"" + n + "\", ";
        if (line.size() + item.size() > 100) {
            out += line + "\n";
            line = indent;
        }
        line += item;
    }
    return out + line + "\n";
}

void writeDefinitions(std::ostream& out, const DocsReference& docs) {
    out << "---@meta\n"
           "-- The orv engine's script interface, for the Lua language server (completion, hover, checks).\n"
           "-- Written by orv from its script reference (docs/scripting.md); `orv --editor-files` writes it\n"
           "-- again for the engine in use. Not a script: the engine never runs it.\n\n";

    std::set<std::string> types;
    for (const DocsEntry& e : docs.entries)
        if (e.kind == Kind::ComponentType) types.insert(e.name);
    out << "---@alias orv.componentType\n";
    for (const std::string& t : types) out << "---| \"" << t << "\"\n";
    out << "\n---An object of the scene (a handle; compare with `==`).\n---@class orv.gameObject\n"
           "local gameObject_methods = {}\n\n";
    for (const DocsEntry* e : bestEntries(docs, Kind::Method)) writeFunction(out, *e, "gameObject_methods:" + e->name);

    // Libraries: every prefix of a documented library function; a global documented in the same
    // row as a library and with no functions of its own is another name of it ("test").
    std::map<std::string, std::vector<const DocsEntry*>> libraries;
    for (const DocsEntry* e : bestEntries(docs, Kind::LibraryFunction)) libraries[e->library].push_back(e);
    for (auto& [library, functions] : libraries) {
        out << "---The `" << library << "` library.\n" << library << " = {}\n\n";
        for (const DocsEntry* e : functions) writeFunction(out, *e, library + "." + e->name.substr(library.size() + 1));
    }
    for (const DocsEntry* g : bestEntries(docs, Kind::Global)) {
        if (libraries.count(g->name)) continue;
        std::string aliasOf;
        for (const DocsEntry& other : docs.entries)
            if (other.kind == Kind::Global && other.where == g->where && libraries.count(other.name)) aliasOf = other.name;
        describe(out, *g);
        if (!aliasOf.empty()) out << g->name << " = " << aliasOf << "\n\n";
        else out << "---@type orv.gameObject\n" << g->name << " = nil\n\n";
    }

    out << "-- Callbacks: global functions of a script that the engine calls by name.\n\n";
    for (const DocsEntry* e : bestEntries(docs, Kind::Callback)) writeFunction(out, *e, e->name);
}

void writeLuacheckrc(std::ostream& out, const DocsReference& docs) {
    std::set<std::string> readGlobals(docs.globals.begin(), docs.globals.end());
    for (const std::string& f : docs.libraryFunctions) readGlobals.insert(f.substr(0, f.find('.')));
    out << "-- luacheck's settings for an orv game: the engine's globals and the callbacks it calls.\n"
           "-- Written by orv from its script reference; `orv --editor-files` writes it again.\n"
           "std = \"lua53\"\n"
           "-- The editors' definitions are no script.\n"
           "exclude_files = { \"meta/\" }\n"
           "-- A script's own top-level globals are its state (kept across --watch reloads) and the\n"
           "-- functions other scripts reach with callFunction: defining them is fine, and one that no\n"
           "-- code of the same file reads is not unused. A global set inside a function, or one read\n"
           "-- but never defined, is still reported.\n"
           "allow_defined_top = true\n"
           "ignore = { \"131\" }\n"
           "-- Callbacks receive arguments that a script often has no use for.\n"
           "unused_args = false\n"
           "max_line_length = false\n"
           "-- The engine's globals: read them, do not replace them.\n"
           "read_globals = {\n"
        << quotedList(readGlobals, "  ")
        << "}\n"
           "-- The callbacks the engine calls.\n"
           "globals = {\n"
        << quotedList(docs.callbacks, "  ") << "}\n";
}

bool writeFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Rewritten only when different, so that a build with unchanged docs changes no file.
    std::ifstream in(path, std::ios::binary);
    if (in && (std::ostringstream() << in.rdbuf()).str() == text) return true;
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: orv_editor_files DOCS_FOLDER OUTPUT_FOLDER\n";
        return 2;
    }
    // A first reading finds the libraries by their dotted functions ("time.seconds"), which tell
    // `keys:pressed(k)` (a library function) from `obj:getName()` (a method) in the second.
    DocsReference first = orv::test::readDocsReference(argv[1], {});
    std::set<std::string> libraries;
    for (const std::string& f : first.libraryFunctions) libraries.insert(f.substr(0, f.find('.')));
    DocsReference docs = orv::test::readDocsReference(argv[1], libraries);

    std::ostringstream definitions, luacheckrc;
    writeDefinitions(definitions, docs);
    writeLuacheckrc(luacheckrc, docs);
    fs::path out(argv[2]);
    if (!writeFile(out / "meta" / "orv.lua", definitions.str()) || !writeFile(out / ".luacheckrc", luacheckrc.str())) {
        std::cerr << "orv_editor_files: cannot write into " << out.string() << "\n";
        return 1;
    }
    return 0;
}
