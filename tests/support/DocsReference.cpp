#include "DocsReference.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "EngineCommand.h"

namespace orv::test {

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The contents of every `...` span of the text.
std::vector<std::string> codeSpans(const std::string& text) {
    std::vector<std::string> spans;
    for (size_t pos = text.find('`'); pos != std::string::npos;) {
        size_t end = text.find('`', pos + 1);
        if (end == std::string::npos) break;
        spans.push_back(text.substr(pos + 1, end - pos - 1));
        pos = text.find('`', end + 1);
    }
    return spans;
}

// The leading code spans of a list item: `a`, `b` or `c` – ... gives a, b, c.
std::string leadingSpans(const std::string& item) {
    static const std::regex lead(R"(^(`[^`]+`(\s*(,|/|or|and)\s*`[^`]+`)*))");
    std::smatch m;
    return std::regex_search(item, m, lead) ? m.str(1) : std::string();
}

struct Reader {
    const std::set<std::string>& libraries;
    DocsReference& into;
    std::string file;
    int line = 0;

    void add(std::set<std::string>& set, const std::string& name) {
        set.insert(name);
        into.where.emplace(name, file + ":" + std::to_string(line));
    }

    // A name by its shape.
    void shaped(const std::string& span) {
        static const std::regex dotted(R"(^([A-Za-z_]\w*)\.([A-Za-z_]\w*)\()");
        static const std::regex coloned(R"(^([A-Za-z_]\w*):([A-Za-z_]\w*)\()");
        static const std::regex called(R"(^([a-z]+)\()");
        std::smatch m;
        if (std::regex_search(span, m, dotted)) {
            add(into.libraryFunctions, m.str(1) + "." + m.str(2));
        } else if (std::regex_search(span, m, coloned)) {
            if (libraries.count(m.str(1))) add(into.libraryFunctions, m.str(1) + "." + m.str(2));
            else add(into.methods, m.str(2));
        } else if (std::regex_search(span, m, called)) {
            add(into.callbacks, m.str(1));
        }
    }

    void firstCell(const std::string& cell, const std::string& header) {
        if (header == "Type name") {
            static const std::regex quoted("\"([^\"]+)\"");
            for (std::sregex_iterator it(cell.begin(), cell.end(), quoted), end; it != end; ++it)
                add(into.componentTypes, it->str(1));
            return;
        }
        for (const std::string& span : codeSpans(cell)) {
            std::string word = trim(span);
            if (header == "Key") add(into.settings, word);
            else if (header == "Global") add(into.globals, word);
            else if (header == "Option") add(into.options, word.substr(0, word.find(' ')));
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
    out.push_back(trim(cell));
    return out;
}

bool isSeparatorRow(const std::string& row) {
    return row.find("---") != std::string::npos && row.find_first_not_of("|-: \t") == std::string::npos;
}

}  // namespace

void readMarkdown(const std::string& text, const std::string& file, const std::set<std::string>& libraries,
                  DocsReference& into) {
    Reader reader{libraries, into, file};
    std::istringstream in(text);
    std::string row, previous, header;
    bool inFence = false, inTable = false;
    while (std::getline(in, row)) {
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
                header = cells(previous).front();
                inTable = true;
            } else if (inTable) {
                reader.firstCell(cells(t).front(), header);
            }
        } else {
            inTable = false;
            if (t.rfind("- ", 0) == 0 || t.rfind("* ", 0) == 0)
                for (const std::string& span : codeSpans(leadingSpans(trim(t.substr(2))))) reader.shaped(trim(span));
        }
        previous = t;
    }
}

DocsReference readDocsReference(const std::string& docsFolder, const std::set<std::string>& libraries) {
    DocsReference reference;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(docsFolder))
        if (entry.path().extension() == ".md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files)
        readMarkdown(readText(path.string()), "docs/" + path.filename().string(), libraries, reference);
    return reference;
}

}  // namespace orv::test
