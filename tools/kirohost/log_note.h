// A note of the exporter window's Log page, as kirohost reads it and tells it in the summary.
#pragma once

#include <string>
#include <vector>

namespace kirohost {

// One line of the Log page under a record: where it stands ("Materials / Checker") and its text.
struct LogNote {
    std::string where;
    std::string text;
    // As the summary names one note: "Materials / Checker: The texture ... has not been found on the hard drive.".
    std::string Line() const { return where + ": " + text; }
};

// The summary's lines for the notes, in their order: each note as its Line(), except that the notes of one
// place whose texts differ only in their numbers (a skin's "4 bones were assigned to the vertex 7." for each
// vertex) are told once when there are more than a few, with their count and the first few:
// "Meshes / Body: 18150 notes that differ only in their numbers: 4 bones were assigned to the vertex 1.; ...;
// ...". The Log page itself keeps every note.
std::vector<std::string> SummaryNoteLines(const std::vector<LogNote> &notes);

}  // namespace kirohost
