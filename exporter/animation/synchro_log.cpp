// The synchro marker list: a heading and one tab-separated line per marker.
#include "animation/synchro_log.h"

#include <cstdio>
#include <cstring>

#include "animation/synchro_track.h"
#include "format/output_file.h"
#include "state/format_float.h"

int32_t WriteSynchroMarkerList(const char *path) {
    OutputFile file;
    if (path == nullptr || !OpenOutputFile(file, path)) return 0;
    return WriteSynchroMarkerList(file);
}

int32_t WriteSynchroMarkerList(OutputFile &file) {
    if (file.handle == INVALID_HANDLE_VALUE) return 0;
    static const char kHeading[] = "Marker\tTimecode\tValue\t   Explanations\n";
    WriteBytes(file, kHeading, std::strlen(kHeading));
    for (int32_t i = 0; i < SynchroMarkerCount(); ++i) {
        const SynchroMarker *marker = GetSynchroMarker(i);
        // Room for the widest float "%.4f" gives (a 39-digit whole part), twice, and the number.
        char time[64];
        char value[64];
        char line[160];
        const int length = std::snprintf(line, sizeof line, "%d\t%s\t\t%s\t=> \n", i + 1,
                                         FormatFloat(marker->time, time, sizeof time, 4),
                                         FormatFloat(marker->value, value, sizeof value, 4));
        if (length > 0) WriteBytes(file, line, static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1);
    }
    return CloseOutputFile(file) ? 1 : 0;
}
