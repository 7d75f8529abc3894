// The exporter's records of the host's nodes, found as the tests name them.
#pragma once

#include "scene/record_tables.h"
#include "state/exporter_utility.h"

// The record the exporter's walk made of the host node of that name; null when it made none.
inline NodeRecord *Node(const char *name) {
    const int index = FindNodeIndexByName(theExporterUtility.nodes, name);
    return index >= 0 ? theExporterUtility.GetNodeRecordAt(index) : nullptr;
}
