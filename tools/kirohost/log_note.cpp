// The Log page's notes as the summary tells them: notes that repeat with other numbers folded into one line.
#include "log_note.h"

#include <cstddef>
#include <unordered_map>

namespace kirohost {

namespace {

// Up to this many notes of one kind are told each on its line; more are folded, showing this many.
constexpr size_t kNotesToldAlone = 3;

// The note's kind: its place and its text with every run of digits taken as one, so that the notes of a
// message that names numbers ("%d bones were assigned to the vertex %d.") are one kind.
std::string KindOf(const LogNote &note) {
    std::string kind = note.where + '\n';
    bool inNumber = false;
    for (const char c : note.text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit) kind += c;
        else if (!inNumber) kind += '#';
        inNumber = digit;
    }
    return kind;
}

}  // namespace

std::vector<std::string> SummaryNoteLines(const std::vector<LogNote> &notes) {
    // The kinds in the order of their first notes, each with the notes it holds.
    std::unordered_map<std::string, size_t> kindIndex;
    std::vector<std::vector<const LogNote *>> kinds;
    for (const LogNote &note : notes) {
        const auto [at, added] = kindIndex.emplace(KindOf(note), kinds.size());
        if (added) kinds.emplace_back();
        kinds[at->second].push_back(&note);
    }
    std::vector<std::string> lines;
    for (const std::vector<const LogNote *> &kind : kinds) {
        if (kind.size() <= kNotesToldAlone) {
            for (const LogNote *note : kind) lines.push_back(note->Line());
            continue;
        }
        std::string line =
            kind.front()->where + ": " + std::to_string(kind.size()) + " notes that differ only in their numbers: ";
        for (size_t i = 0; i < kNotesToldAlone; ++i) line += kind[i]->text + "; ";
        lines.push_back(line + "...");
    }
    return lines;
}

}  // namespace kirohost
