#pragma once
// What the reference in docs/ documents, read from its Markdown by the places where the reference
// introduces a name: the first cell of a table row and the start of a list item (text in code
// blocks does not count). The shape of a name tells its kind:
//   `lib.name(...)`          library function ("lib.name"); also `lib:name(...)` for a library
//   `obj:name(...)`          object method ("name"), whatever the word before the colon
//   `name(...)`              callback the engine calls (lowercase names only)
// and the table's header says it for the rest: first header cell
//   "Type name"  quoted names ("sound") are component types,
//   "Key"        `name` is a settings key,
//   "Global"     `name` is a global variable of every script,
//   "Option"     `--name` is a command-line option of orv,
//   "Autopilot option"  `--name` is a command-line option of orv_autopilot,
//   "Constant"   `lib.NAME` is a constant field of a library; `lib.A` … `lib.Z` and `lib.F1` …
//                `lib.F15` stand for the run between them, and the row's second cell gives the
//                values in the same order ("0 … 25", "37, 38", "100").
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orv::test {

// One name where the reference introduces it, with what the reference says of it there: the build
// writes the editors' definitions of the script interface from these.
struct DocsEntry {
    enum class Kind { LibraryFunction, Method, Callback, ComponentType, Setting, Global, Option, AutopilotOption, Constant };
    Kind kind = Kind::LibraryFunction;
    std::string name;                 // "time.seconds", "getName", "update", "width"
    std::string library;              // "time" for a library function, else empty
    std::string signature;            // the code span as written: "obj:setPos(x, y, z)"
    std::vector<std::string> details; // the row's other cells, or a list item's text after its names
    std::vector<std::string> headings;// the table's headings of those cells (none for a list item)
    std::string where;                // "docs/scripting.md:12"
    std::string value;                // a constant's value as written ("57"); empty when not given
};

struct DocsReference {
    std::set<std::string> libraryFunctions;  // "time.seconds"
    std::set<std::string> methods;           // "getName"
    std::set<std::string> callbacks;         // "update"
    std::set<std::string> componentTypes;    // "boxcollider"
    std::set<std::string> settings;          // "width"
    std::set<std::string> globals;           // "parent", "time"
    std::set<std::string> options;           // "--watch"
    std::set<std::string> autopilotOptions;  // "--rounds"
    std::map<std::string, std::string> constants;  // "keys.Space" -> "57" (empty: no value given)
    // Where each name was read ("docs/tools.md:12"), for messages.
    std::map<std::string, std::string> where;
    // Every place a name is introduced, in reading order (a name may be introduced more than once).
    std::vector<DocsEntry> entries;
};

// Reads every .md file of the folder. `libraries` are the script libraries' names, which tell
// `keys:pressed(k)` (a library function) from `obj:getName()` (a method).
DocsReference readDocsReference(const std::string& docsFolder, const std::set<std::string>& libraries);

// The same for one Markdown text (named `file` in `where`).
void readMarkdown(const std::string& text, const std::string& file, const std::set<std::string>& libraries,
                  DocsReference& into);

}  // namespace orv::test
