/*
 * Turns Markdown reference pages into sets of documented names plus one entry for each place a
 * name is introduced. readDocsReference feeds the files in sorted order to readMarkdown, which
 * walks a text line by line and tracks fences, tables and list items. It hands names to a Reader,
 * which sorts them by table header or by shape and records them in the shared DocsReference. The
 * Reader's line, details and headings must be set before a name is handed over, because they are
 * copied into its entry at that moment.
 */
#include "DocsReference.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace orv::test {

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    // An all-blank text has no first character to find, so it gives an empty string.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The contents of every `...` span of the text.
std::vector<std::string> codeSpans(const std::string& text) {
    std::vector<std::string> spans;
    for (size_t pos = text.find('`'); pos != std::string::npos;) {
        size_t end = text.find('`', pos + 1);
        // A backtick without a partner opens no span, so the rest of the text is dropped.
        if (end == std::string::npos) break;
        spans.push_back(text.substr(pos + 1, end - pos - 1));
        pos = text.find('`', end + 1);
    }
    return spans;
}

// The leading code spans of a list item: `a`, `b` or `c` – ... gives a, b, c.
std::string leadingSpans(const std::string& item) {
    // The result keeps its backticks and separators: codeSpans splits it into names, and its
    // length tells the caller where the description starts. In "`a`, `b` – see `c`" it is "`a`,
    // `b`", so c is not taken as a name.
    static const std::regex lead(R"(^(`[^`]+`(\s*(,|/|or|and)\s*`[^`]+`)*))");
    std::smatch m;
    return std::regex_search(item, m, lead) ? m.str(1) : std::string();
}

// "A" … "D" gives A, B, C, D; "F1" … "F3" gives F1, F2, F3: a run of one letter, or of a number
// after a common stem. Anything else is just its two ends.
std::vector<std::string> run(const std::string& first, const std::string& last) {
    std::vector<std::string> names;
    if (first.size() == 1 && last.size() == 1 && std::isupper(static_cast<unsigned char>(first[0])) &&
        std::isupper(static_cast<unsigned char>(last[0])) && first[0] < last[0]) {
        for (char c = first[0]; c <= last[0]; ++c) names.push_back(std::string(1, c));
        return names;
    }
    // The stem matches as little as it can, so the number gets all the trailing digits: "F15"
    // splits into "F" and 15, not "F1" and 5.
    static const std::regex numbered(R"(^(.*?)(\d+)$)");
    std::smatch a, b;
    if (std::regex_match(first, a, numbered) && std::regex_match(last, b, numbered) && a.str(1) == b.str(1)) {
        int from = std::stoi(a.str(2)), to = std::stoi(b.str(2));
        // The limit keeps a mistyped end from producing a huge list; a falling or longer range
        // gives just the two ends.
        if (from < to && to - from < 1000) {
            for (int i = from; i <= to; ++i) names.push_back(a.str(1) + std::to_string(i));
            return names;
        }
    }
    return {first, last};
}

bool isRunMark(const std::string& between) {
    std::string t = trim(between);
    return t == "…" || t == "...";
}

// The values of a constants row: "0 … 25", "0–25", "37, 38, 39", "100" (other words are ignored).
std::vector<std::string> valuesOf(const std::string& cell) {
    std::vector<std::string> values;
    // A plain hyphen is read as a minus sign, not as a range: "0-25" gives 0 and -25, while an en
    // dash gives the run.
    static const std::regex token(R"(-?\d+|…|\.\.\.|–)");
    bool pendingRun = false;
    for (std::sregex_iterator it(cell.begin(), cell.end(), token), end; it != end; ++it) {
        std::string t = it->str();
        if (t == "…" || t == "..." || t == "–") {
            // A run needs a start, so a mark before the first number is ignored.
            pendingRun = !values.empty();
            continue;
        }
        if (pendingRun) {
            // Adds only the values strictly between the ends. For "0 … 3" it adds 1 and 2 after
            // the 0, and the push below adds the 3.
            for (long v = std::stol(values.back()) + 1; v < std::stol(t); ++v) values.push_back(std::to_string(v));
            pendingRun = false;
        }
        values.push_back(t);
    }
    return values;
}

// The state of reading one text. It holds references to the library names and the result, so both
// must outlive it.
struct Reader {
    const std::set<std::string>& libraries;
    DocsReference& into;
    std::string file;
    int line = 0;
    // What the current row or list item says besides its names, and the table's headings of it.
    std::vector<std::string> details;
    // Same order as details: heading i belongs to detail i.
    std::vector<std::string> headings;

    void add(std::set<std::string>& set, const std::string& name, DocsEntry::Kind kind, const std::string& span,
             const std::string& library = {}) {
        set.insert(name);
        std::string where = file + ":" + std::to_string(line);
        // emplace keeps the first place a name was seen, whatever its kind, while entries gets one
        // item for each introduction, repeats included.
        into.where.emplace(name, where);
        into.entries.push_back(DocsEntry{kind, name, library, span, details, headings, where, {}});
    }

    // A name by its shape.
    void shaped(const std::string& span) {
        // All three shapes are anchored at the start and need an opening parenthesis, so a span
        // such as `width` records nothing here.
        static const std::regex dotted(R"(^([A-Za-z_]\w*)\.([A-Za-z_]\w*)\()");
        static const std::regex coloned(R"(^([A-Za-z_]\w*):([A-Za-z_]\w*)\()");
        static const std::regex called(R"(^([a-z]+)\()");
        std::smatch m;
        using K = DocsEntry::Kind;
        if (std::regex_search(span, m, dotted)) {
            add(into.libraryFunctions, m.str(1) + "." + m.str(2), K::LibraryFunction, span, m.str(1));
        } else if (std::regex_search(span, m, coloned)) {
            // A library call written with a colon is stored with a dot, so `keys:pressed(k)` and
            // `keys.pressed(k)` share the name "keys.pressed". The signature keeps the spelling
            // used.
            if (libraries.count(m.str(1))) add(into.libraryFunctions, m.str(1) + "." + m.str(2), K::LibraryFunction, span, m.str(1));
            else add(into.methods, m.str(2), K::Method, span);
        } else if (std::regex_search(span, m, called)) {
            add(into.callbacks, m.str(1), K::Callback, span);
        }
    }

    // A row of library constants: `keys.A` … `keys.Z`, `keys.Space`, with their values in the
    // next cell.
    void constants(const std::string& cell) {
        static const std::regex constant(R"(^([A-Za-z_]\w*)\.([A-Za-z_]\w*)$)");
        std::vector<std::pair<std::string, std::string>> names;  // library, name
        bool runNext = false;
        size_t pos = 0;
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', pos)) {
            // Looks at the text between the previous closing backtick and this opening one; only
            // an ellipsis there makes the two names the ends of a run.
            if (!names.empty()) runNext = isRunMark(cell.substr(pos, open - pos));
            size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            pos = close + 1;
            std::smatch m;
            std::string span = trim(cell.substr(open + 1, close - open - 1));
            if (!std::regex_match(span, m, constant)) continue;
            if (runNext && names.back().first == m.str(1)) {
                std::vector<std::string> between = run(names.back().second, m.str(2));
                // run() returns both ends, so the start already stored is removed first. For
                // `keys.A` … `keys.C`, A is popped and then A, B and C are added.
                names.pop_back();
                for (const std::string& n : between) names.emplace_back(m.str(1), n);
            } else {
                names.emplace_back(m.str(1), m.str(2));
            }
        }
        std::vector<std::string> values = details.empty() ? std::vector<std::string>() : valuesOf(details.front());
        for (size_t i = 0; i < names.size(); ++i) {
            std::string name = names[i].first + "." + names[i].second;
            // Values are paired by position only when the counts agree. `keys.A` … `keys.Z` with
            // "0 … 25" gives 26 of each, so keys.C gets "2"; with any other count, each name in
            // the row gets an empty value.
            std::string value = values.size() == names.size() ? values[i] : std::string();
            // A constant listed again takes the later row's value, though its place in where stays
            // the first one.
            into.constants[name] = value;
            std::string where = file + ":" + std::to_string(line);
            into.where.emplace(name, where);
            into.entries.push_back(
                DocsEntry{DocsEntry::Kind::Constant, name, names[i].first, name, details, headings, where, value});
        }
    }

    // The header of the first column picks the kind and must match exactly. Under any header not
    // named here, the shape of the span decides.
    void firstCell(const std::string& cell, const std::string& header) {
        if (header == "Type name") {
            static const std::regex quoted("\"([^\"]+)\"");
            for (std::sregex_iterator it(cell.begin(), cell.end(), quoted), end; it != end; ++it)
                add(into.componentTypes, it->str(1), DocsEntry::Kind::ComponentType, it->str(0));
            return;
        }
        if (header == "Constant") {
            constants(cell);
            return;
        }
        for (const std::string& span : codeSpans(cell)) {
            std::string word = trim(span);
            if (header == "Key") add(into.settings, word, DocsEntry::Kind::Setting, word);
            else if (header == "Global") add(into.globals, word, DocsEntry::Kind::Global, word);
            else if (header == "Option") add(into.options, word.substr(0, word.find(' ')), DocsEntry::Kind::Option, word);
            else if (header == "Autopilot option")
                add(into.autopilotOptions, word.substr(0, word.find(' ')), DocsEntry::Kind::AutopilotOption, word);
            else shaped(word);
        }
    }
};

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::string inner = trim(row);
    if (!inner.empty() && inner.front() == '|') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == '|') inner.pop_back();
    // A "|" inside a code span is part of the span, not a cell border.
    std::string cell;
    bool inCode = false;
    for (char c : inner) {
        if (c == '`') inCode = !inCode;
        if (c == '|' && !inCode) {
            out.push_back(trim(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no border left to end it, so it is added here. This also means the result
    // has at least one cell, which lets callers use front() and begin() + 1 unchecked.
    out.push_back(trim(cell));
    return out;
}

bool isSeparatorRow(const std::string& row) {
    // The dashes alone are not enough: a row with any other text is data, even if it contains
    // "---".
    return row.find("---") != std::string::npos && row.find_first_not_of("|-: \t") == std::string::npos;
}

}  // namespace

void readMarkdown(const std::string& text, const std::string& file, const std::set<std::string>& libraries,
                  DocsReference& into) {
    Reader reader{libraries, into, file, 0, {}, {}};
    std::istringstream in(text);
    std::string row, previous, header;
    bool inFence = false, inTable = false;
    size_t itemEntries = into.entries.size();  // the entries of the list item being read start here
    while (std::getline(in, row)) {
        // Counted before any line is skipped, so places stay right after a code block.
        ++reader.line;
        std::string t = trim(row);
        if (t.rfind("```", 0) == 0) {
            inFence = !inFence;
            continue;
        }
        if (inFence) continue;
        if (!t.empty() && t.front() == '|') {
            if (isSeparatorRow(t)) {
                // The row before the separator is the header.
                reader.headings = cells(previous);
                header = reader.headings.front();
                // The first heading goes into header, so the rest line up with the details of each
                // row.
                reader.headings.erase(reader.headings.begin());
                inTable = true;
            } else if (inTable) {
                std::vector<std::string> rowCells = cells(t);
                reader.details.assign(rowCells.begin() + 1, rowCells.end());
                reader.firstCell(rowCells.front(), header);
            }
            // Moves the mark past the table's entries, so that a paragraph right after the table
            // is not added to them.
            itemEntries = into.entries.size();
        } else {
            inTable = false;
            if (t.rfind("- ", 0) == 0 || t.rfind("* ", 0) == 0) {
                std::string item = trim(t.substr(2));
                std::string names = leadingSpans(item);
                // Exactly one detail, even if empty: the continuation lines below are appended to
                // this element.
                reader.details = {trim(item.substr(names.size()))};
                reader.headings.clear();
                // Must be taken before the names are added, so that the following lines of text
                // reach all of this item's entries.
                itemEntries = into.entries.size();
                for (const std::string& span : codeSpans(names)) reader.shaped(trim(span));
            } else if (t.empty() || t.front() == '#') {
                itemEntries = into.entries.size();
            } else {
                // A list item's text goes on over the following lines.
                for (size_t i = itemEntries; i < into.entries.size(); ++i) into.entries[i].details.front() += " " + t;
            }
        }
        previous = t;
    }
}

DocsReference readDocsReference(const std::string& docsFolder, const std::set<std::string>& libraries) {
    DocsReference reference;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(docsFolder))
        if (entry.path().extension() == ".md") files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the entries and the first place of each name
    // the same between runs.
    std::sort(files.begin(), files.end());
    for (const auto& path : files)
        readMarkdown((std::ostringstream() << std::ifstream(path).rdbuf()).str(), "docs/" + path.filename().string(),
                     libraries, reference);
    return reference;
}

}  // namespace orv::test
