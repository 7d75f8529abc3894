// The link halves of the object headers, from the records the file writes chunks for.
#include "convert/object_link.h"

#include "scene/record_tables.h"
#include "state/exporter_utility.h"

uint32_t LinkHalf(INode *node) {
    // An unticked parent writes no chunk: a link to it would name a node the file does not hold.
    const NodeRecord *record = FindLinkCarrier(theExporterUtility.nodes, node);
    return record != nullptr ? static_cast<uint32_t>(record->nodeIndex) & 0xFFFF : 0xFFFF;
}
