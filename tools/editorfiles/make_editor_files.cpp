// Writes the files that authors' editors read, from the script reference in docs/:
//   meta/orv.lua   definitions for the Lua language server (---@meta): every library function,
//                  object method, callback, global and library constant the reference
//                  introduces, with its parameters, the types the reference states and what
//                  it says of it;
//   .luacheckrc    luacheck's settings: the engine's globals with every field the reference
//                  gives them (so a misspelt `util.textSzie`, `keys.Spcae` or `parent:setPoss`
//                  is reported), and the callbacks it calls.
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

// The type one part of an "Arguments" cell names: "pad number", "key code", "flag", "text",
// "button name or number". The cell is written for people, so what it does not say plainly is
// left to the caller.
std::string typeOfPart(const std::string& part) {
    if (part.find("name or number") != std::string::npos) return "string|integer";
    if (part.find("pad number") != std::string::npos || part.find("key code") != std::string::npos) return "integer";
    if (part.find("number") != std::string::npos || part.rfind("character size", 0) == 0) return "number";
    if (part.find("flag") != std::string::npos || part.find("boolean") != std::string::npos) return "boolean";
    if (part == "text" || part == "name" || part == "function name" || part.ends_with("file name") ||
        part == "script name")
        return "string";
    return {};
}

// "pad number, button name or number" -> its two parts; a comma inside parentheses is no border.
std::vector<std::string> splitParts(const std::string& cell) {
    std::vector<std::string> parts(1);
    int depth = 0;
    for (size_t i = 0; i < cell.size(); ++i) {
        char c = cell[i];
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0 && c == ',' && i + 1 < cell.size() && cell[i + 1] == ' ') {
            parts.emplace_back();
            ++i;
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// A parameter's type, read loosely from the reference's "Arguments" cell: one part per parameter
// when the cell has as many parts as there are parameters ("pad number, button name or number"),
// else the whole cell ("3 numbers"); whatever it does not say plainly stays `any`.
std::string typeOf(const DocsEntry& entry, size_t index, size_t count) {
    if (entry.name == "addComponent" || entry.name == "removeComponent")
        return index == 0 ? "orv.componentType" : "any";
    std::string arguments;
    for (size_t i = 0; i < entry.headings.size() && i < entry.details.size(); ++i)
        if (lower(entry.headings[i]).rfind("argument", 0) == 0) arguments = lower(entry.details[i]);
    if (arguments.empty()) return "any";
    if (std::vector<std::string> parts = splitParts(arguments); parts.size() == count)
        if (std::string type = typeOfPart(parts[index]); !type.empty()) return type;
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

// The result's types as the reference states them: a list item written "`obj:isPlaying()` →
// boolean – ...", or a "Result" cell that says "whether ...", "flag", "name", names an object
// ("a new root object ...", "the first object ..., or `nil`"), a name ("the pad's name ...") or
// gives coordinates ("x, y, z").
// Anything else gives no result type: an editor then infers nothing rather than something wrong.
std::vector<std::string> resultTypesOf(const DocsEntry& entry) {
    static const std::regex arrow(R"(^→\s*(boolean|number|integer|string|table)\b)");
    std::smatch m;
    if (entry.headings.empty() && !entry.details.empty() && std::regex_search(entry.details.front(), m, arrow))
        return {m.str(1)};
    std::string result;
    for (size_t i = 0; i < entry.headings.size() && i < entry.details.size(); ++i)
        if (lower(entry.headings[i]).rfind("result", 0) == 0) result = lower(entry.details[i]);
    if (result.empty()) return {};
    bool orNil = result.find("or `nil`") != std::string::npos;
    static const std::regex object(R"(^(a new (root )?object|the first object|parent object)\b)");
    static const std::regex coordinates(R"(\bx, y(, z)?\b)");
    if (result.rfind("whether", 0) == 0 || result == "flag") return {"boolean"};
    static const std::regex name(R"(^(the [\w']+ )?name\b)");
    if (std::regex_search(result, name)) return {orNil ? "string|nil" : "string"};
    if (std::regex_search(result, object)) return {orNil ? "orv.gameObject|nil" : "orv.gameObject"};
    if (std::regex_search(result, m, coordinates)) return std::vector<std::string>(m[1].matched ? 3 : 2, "number");
    if (result.rfind("seconds", 0) == 0 || result.find("duration") != std::string::npos) return {"number"};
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
    for (const std::string& result : resultTypesOf(entry)) out << "---@return " << result << "\n";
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
    std::string out, line;
    for (const std::string& n : names) {
        std::string item = "\"" + n + "\",";
        if (!line.empty() && indent.size() + line.size() + 1 + item.size() > 100) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    return line.empty() ? out : out + indent + line + "\n";
}

// The engine's globals as the reference gives them: its libraries (every prefix of a documented
// library function or constant), a global documented in the same row as a library and with no
// fields of its own as another name of it ("test"), and every other global as an object
// ("parent", "nullobject").
struct Interface {
    std::map<std::string, std::vector<const DocsEntry*>> functions;  // "keys" -> keys.pressed, ...
    std::map<std::string, std::vector<const DocsEntry*>> constants;  // "keys" -> keys.A, ...
    std::set<std::string> libraries;
    std::vector<const DocsEntry*> methods;
    std::vector<std::pair<const DocsEntry*, std::string>> otherGlobals;  // global, the library it names or ""
};

Interface interfaceOf(const DocsReference& docs) {
    Interface in;
    for (const DocsEntry* e : bestEntries(docs, Kind::LibraryFunction)) in.functions[e->library].push_back(e);
    for (const DocsEntry* e : bestEntries(docs, Kind::Constant)) in.constants[e->library].push_back(e);
    for (const auto& [library, entries] : in.functions) in.libraries.insert(library);
    for (const auto& [library, entries] : in.constants) in.libraries.insert(library);
    in.methods = bestEntries(docs, Kind::Method);
    for (const DocsEntry* g : bestEntries(docs, Kind::Global)) {
        if (in.libraries.count(g->name)) continue;
        std::string aliasOf;
        for (const DocsEntry& other : docs.entries)
            if (other.kind == Kind::Global && other.where == g->where && in.libraries.count(other.name)) aliasOf = other.name;
        in.otherGlobals.emplace_back(g, aliasOf);
    }
    return in;
}

// "keys.Space" -> "Space"
std::string fieldOf(const DocsEntry& e) { return e.name.substr(e.library.size() + 1); }

void writeDefinitions(std::ostream& out, const DocsReference& docs) {
    out << "---@meta\n"
           "-- The orv engine's script interface, for the Lua language server (completion, hover, checks).\n"
           "-- Written by orv from its script reference (docs/scripting.md); `orv --editor-files` writes it\n"
           "-- again for the engine in use. Not a script: the engine never runs it.\n\n";
    Interface in = interfaceOf(docs);

    std::set<std::string> types;
    for (const DocsEntry& e : docs.entries)
        if (e.kind == Kind::ComponentType) types.insert(e.name);
    out << "---@alias orv.componentType\n";
    for (const std::string& t : types) out << "---| \"" << t << "\"\n";
    out << "\n---An object of the scene (a handle; compare with `==`).\n---@class orv.gameObject\n"
           "local gameObject_methods = {}\n\n";
    for (const DocsEntry* e : in.methods) writeFunction(out, *e, "gameObject_methods:" + e->name);

    for (const std::string& library : in.libraries) {
        out << "---The `" << library << "` library.\n" << library << " = {}\n\n";
        for (const DocsEntry* e : in.functions[library]) writeFunction(out, *e, library + "." + fieldOf(*e));
        // Constants row by row, each row's words once above its names.
        std::string row;
        for (const DocsEntry* e : in.constants[library]) {
            if (e->where != row) {
                out << (row.empty() ? "" : "\n");
                describe(out, *e);
                row = e->where;
            }
            // A constant the reference gives no value for is still a name an editor completes.
            out << library << "." << fieldOf(*e) << " = " << (e->value.empty() ? "nil" : e->value) << "\n";
        }
        if (!row.empty()) out << "\n";
    }
    for (const auto& [g, aliasOf] : in.otherGlobals) {
        describe(out, *g);
        if (!aliasOf.empty()) out << g->name << " = " << aliasOf << "\n\n";
        else out << "---@type orv.gameObject\n" << g->name << " = nil\n\n";
    }

    out << "-- Callbacks: global functions of a script that the engine calls by name.\n\n";
    for (const DocsEntry* e : bestEntries(docs, Kind::Callback)) writeFunction(out, *e, e->name);
}

// One read-only global of .luacheckrc with the fields luacheck accepts on it: any other field
// read, set or called is reported.
void writeReadGlobal(std::ostream& out, const std::string& name, const std::set<std::string>& fields) {
    out << "  " << name << " = { fields = {\n" << quotedList(fields, "    ") << "  } },\n";
}

void writeLuacheckrc(std::ostream& out, const DocsReference& docs) {
    Interface in = interfaceOf(docs);
    std::map<std::string, std::set<std::string>> fields;  // library -> its functions and constants
    for (const std::string& library : in.libraries) {
        for (const DocsEntry* e : in.functions[library]) fields[library].insert(fieldOf(*e));
        for (const DocsEntry* e : in.constants[library]) fields[library].insert(fieldOf(*e));
    }
    std::set<std::string> methods;
    for (const DocsEntry* e : in.methods) methods.insert(e->name);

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
           "-- The engine's globals: read them, do not replace them. Each library lists its functions\n"
           "-- and constants, and an object global (parent, nullobject) the methods of every object, so\n"
           "-- a misspelt field is reported. nullobject gets the methods too: it is an object handle,\n"
           "-- and calling a method on it is an error the engine reports when the script runs.\n"
           "read_globals = {\n";
    for (const std::string& library : in.libraries) writeReadGlobal(out, library, fields[library]);
    for (const auto& [g, aliasOf] : in.otherGlobals)
        writeReadGlobal(out, g->name, aliasOf.empty() ? methods : fields[aliasOf]);
    out << "}\n"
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
