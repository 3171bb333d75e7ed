// moth-mkguide: turns the user guide, written in a small subset of Markdown,
// into one self-contained HTML page for the program's Help menu.
//
//   moth-mkguide GUIDE.md OUT.html
//
// The subset: headings "#" to "####" (an id from "{#id}" at the end of the
// line, else from the words), paragraphs, lists ("- " and "1. "), code blocks
// indented by four blanks, tables of "|" rows, and inline `code`, **bold**
// and [text](link).
//
// Before the first section ("##") the page gets its contents: a list, with
// the id "contents", of links to every section and, under each, to its
// subsections ("###"). Help, Index opens the page there.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the guide into lines, builds the whole page as one string and writes it out. html() makes
// a single pass over the lines, choosing the kind of block from how a line starts and appending
// finished markup to the body. Paragraph text not yet written and the kind of the open list are
// carried from line to line, and headings and tables close both before they start. Text passes
// through inlined(), which escapes it on the way, while code blocks are escaped directly. The
// contents need headings that come later, so a mark holds their place until the pass is over.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Inline markup of one line of text: code spans first, so that nothing inside
// them is read as markup.
std::string inlined(const std::string& s) {
    std::string out;
    bool bold = false;
    // Each branch moves i on itself, by the length of the markup it has used up.
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '`') {
            // A backtick with no partner falls through to the end of the loop and is written as an
            // ordinary character.
            const std::size_t end = s.find('`', i + 1);
            if (end != std::string::npos) {
                out += "<code>" + escaped(s.substr(i + 1, end - i - 1)) + "</code>";
                i = end + 1;
                continue;
            }
        }
        if (s.compare(i, 2, "**") == 0) {
            out += bold ? "</strong>" : "<strong>";
            bold = !bold;
            i += 2;
            continue;
        }
        if (s[i] == '[') {
            // For "[a](b)" close is 2 and end is 5, giving the target "b" and the text "a". The
            // target ends at the first ")" after it starts. If either part is absent, the "[" is
            // written as it stands.
            const std::size_t close = s.find("](", i);
            const std::size_t end = close == std::string::npos ? close : s.find(')', close);
            if (end != std::string::npos) {
                out += "<a href=\"" + escaped(s.substr(close + 2, end - close - 2)) + "\">" +
                       inlined(s.substr(i + 1, close - i - 1)) + "</a>";
                i = end + 1;
                continue;
            }
        }
        // Going byte by byte keeps UTF-8 text whole, since escaped() changes nothing but four
        // ASCII characters.
        out += escaped(std::string(1, s[i]));
        ++i;
    }
    // Bold left open ends with the text, so the tags balance within each call, including the
    // nested call for a link's text.
    if (bold)
        out += "</strong>";
    return out;
}

// Makes an id from heading words: letters and digits in lower case, a run of blanks and hyphens as
// one hyphen, other characters dropped. "Help, Index" gives "help-index" and "A - B" gives "a-b".
std::string slug(const std::string& words) {
    std::string id;
    for (char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            id += char(std::tolower(static_cast<unsigned char>(c)));
        else if ((c == ' ' || c == '-') && !id.empty() && id.back() != '-')
            id += '-';
    }
    while (!id.empty() && id.back() == '-')
        id.pop_back();
    return id;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// "1. ", "12. " and so on.
std::size_t numberedPrefix(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    // The result is both the test and the length to cut off: "12. x" gives 4, while "12 x" gives
    // 0, meaning no list item.
    return i > 0 && s.compare(i, 2, ". ") == 0 ? i + 2 : 0;
}

// Splits a table row after taking off one outer bar at each end, so "| a | b |" gives "a" and "b"
// without empty cells around them.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::string t = row;
    if (!t.empty() && t.front() == '|')
        t.erase(0, 1);
    if (!t.empty() && t.back() == '|')
        t.pop_back();
    std::stringstream in(t);
    std::string cell;
    while (std::getline(in, cell, '|')) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        out.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return out;
}

// Where the contents go in the body until the headings are all known.
constexpr char kContentsMark[] = "\x01contents\x01";

struct Heading {
    std::size_t level;
    std::string id;
    std::string text;
};

// Relies on the first heading being a section, which html() ensures. A section's item stays open
// until the next heading is known, because its subsections go in a list inside that item.
std::string contents(const std::vector<Heading>& headings) {
    // The id on the heading: the program's own guide window scrolls to headings by their ids.
    std::string out = "<nav>\n<h2 id=\"contents\">Contents</h2>\n<ul>\n";
    bool nested = false;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const Heading& h = headings[i];
        if (h.level == 3 && !nested) {
            out += "<ul>\n";
            nested = true;
        } else if (h.level == 2 && nested) {
            // Closes the inner list and the section item around it. The last inner item needs no
            // end tag of its own, as HTML lets a list's end imply it.
            out += "</ul></li>\n";
            nested = false;
        } else if (i > 0) {
            out += "</li>\n";
        }
        out += "<li><a href=\"#" + escaped(h.id) + "\">" + inlined(h.text) + "</a>";
    }
    if (nested)
        out += "</ul>";
    if (!headings.empty())
        out += "</li>\n";
    return out + "</ul>\n</nav>\n";
}

std::string html(const std::vector<std::string>& lines) {
    std::string title = "MOTH";
    std::string body;
    std::vector<Heading> headings;
    std::string paragraph;
    std::string list; // "ul", "ol" or empty
    const auto endParagraph = [&] {
        if (!paragraph.empty())
            body += "<p>" + inlined(paragraph) + "</p>\n";
        paragraph.clear();
    };
    // The last item is closed here along with the list, since an item is left open until the next
    // one or the end of the list.
    const auto endList = [&] {
        if (!list.empty())
            body += "</li></" + list + ">\n";
        list.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A blank line ends a paragraph and a list (lists are written tight).
        if (line.find_first_not_of(' ') == std::string::npos) {
            endParagraph();
            endList();
            continue;
        }
        // With paragraph text pending, an indented line continues that paragraph instead. No list
        // can be open here, because a list item takes the indented lines that follow it.
        if (startsWith(line, "    ") && paragraph.empty()) {
            std::string code;
            while (i < lines.size() && (startsWith(lines[i], "    ") || lines[i].empty())) {
                code += lines[i].empty() ? "\n" : lines[i].substr(4) + "\n";
                ++i;
            }
            // The loop stopped on the first line after the block; stepping back lets the outer
            // loop's increment land on it.
            --i;
            // Blank lines inside the block are kept, but those gathered at its end go: "a\n\n\n"
            // becomes "a\n".
            while (code.size() > 1 && code[code.size() - 2] == '\n')
                code.pop_back();
            body += "<pre><code>" + escaped(code) + "</code></pre>\n";
            continue;
        }
        if (line[0] == '#') {
            endParagraph();
            endList();
            std::size_t level = line.find_first_not_of('#');
            std::string text = line.substr(level);
            text.erase(0, text.find_first_not_of(' '));
            std::string id;
            if (const auto brace = text.rfind("{#");
                brace != std::string::npos && text.back() == '}') {
                // For "Running {#run}" brace is 8 and the size 14, so three characters from
                // position 10 give "run", and the text is cut back to "Running".
                id = text.substr(brace + 2, text.size() - brace - 3);
                text.erase(text.find_last_not_of(' ', brace - 1) + 1);
            } else {
                id = slug(text);
            }
            // The starting title doubles as the sign that none has been found yet; a guide without
            // a "#" heading keeps it.
            if (level == 1 && title == "MOTH")
                title = text;
            // Must come before the push below, which makes the list non-empty and so keeps the
            // mark from being placed twice.
            if (level == 2 && headings.empty())
                body += kContentsMark;
            // A subsection before the first section has no entry to go under.
            if (level == 2 || (level == 3 && !headings.empty()))
                headings.push_back({level, id, text});
            // Limited after the tests above, so that deeper headings are written as h4 without
            // affecting the contents.
            level = std::min<std::size_t>(level, 4);
            body += "<h" + std::to_string(level) + " id=\"" + escaped(id) + "\">" + inlined(text) +
                    "</h" + std::to_string(level) + ">\n";
            continue;
        }
        if (line[0] == '|') {
            endParagraph();
            endList();
            body += "<table>\n";
            // The first row written becomes the head; the line of dashes is skipped without
            // changing this.
            bool head = true;
            for (; i < lines.size() && startsWith(lines[i], "|"); ++i) {
                const std::vector<std::string> row = cells(lines[i]);
                // The line under the head: dashes (and colons) in every cell.
                if (lines[i].find('-') != std::string::npos &&
                    std::all_of(row.begin(), row.end(), [](const std::string& c) {
                        // An empty cell fails the test. A row of "---" and ":-:" passes and is
                        // left out.
                        return !c.empty() && c.find_first_not_of("-:") == std::string::npos;
                    }))
                    continue;
                body += "<tr>";
                for (const std::string& c : row)
                    body += (head ? "<th>" : "<td>") + inlined(c) + (head ? "</th>" : "</td>");
                body += "</tr>\n";
                head = false;
            }
            --i;
            body += "</table>\n";
            continue;
        }
        const std::size_t numbered = numberedPrefix(line);
        if (startsWith(line, "- ") || numbered) {
            endParagraph();
            const std::string kind = numbered ? "ol" : "ul";
            // True both when no list is open and when the other kind is, so "1. b" straight after
            // "- a" closes the ul and starts an ol.
            if (list != kind) {
                endList();
                body += "<" + kind + "><li>";
                list = kind;
            } else {
                body += "</li><li>";
            }
            // The paragraph buffer, just flushed, is borrowed for the item's text, so that markup
            // may run across its continuation lines.
            paragraph = line.substr(numbered ? numbered : 2);
            // Continuation lines are indented.
            while (i + 1 < lines.size() && startsWith(lines[i + 1], "  ") &&
                   lines[i + 1].find_first_not_of(' ') != std::string::npos) {
                ++i;
                paragraph += ' ';
                paragraph += lines[i].substr(lines[i].find_first_not_of(' '));
            }
            body += inlined(paragraph);
            // Without this the next endParagraph() would write the item's text again as a
            // paragraph.
            paragraph.clear();
            continue;
        }
        // Unindented text right after an item ends the list and starts a paragraph.
        if (!list.empty())
            endList();
        paragraph += (paragraph.empty() ? "" : " ") + line;
    }
    // The last line need not be followed by a blank one, so whatever is still open is closed here.
    endParagraph();
    endList();
    // A guide without sections has no mark and gets no contents. The length leaves out the array's
    // closing null.
    if (const std::size_t at = body.find(kContentsMark); at != std::string::npos)
        body.replace(at, sizeof kContentsMark - 1, contents(headings));
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           escaped(title) +
           "</title>\n<style>\nbody { font-family: sans-serif; max-width: 48em; margin: 2em auto; "
           "padding: 0 1em; line-height: 1.45; }\ncode, pre { font-family: monospace; background: "
           "#f0f0f0; }\npre { padding: 0.5em; overflow-x: auto; }\ntable { border-collapse: "
           "collapse; }\nth, td { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: left; "
           "}\n</style>\n</head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

} // namespace

// Returns 2 for wrong usage and 1 when a file cannot be read or written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: moth-mkguide GUIDE.md OUT.html\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "moth-mkguide: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // A guide with CRLF line ends would otherwise have no empty lines, and a heading's "}"
        // would not be its last character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << html(lines);
    // Also catches a file that could not be opened, since the stream is then already in a failed
    // state.
    if (!out) {
        std::fprintf(stderr, "moth-mkguide: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
