// The class descriptor's answers to the host.
#include "plugin/class_desc.h"

#include "plugin/exporter_utility.h"
#include "plugin/plugin_entry.h"
#include "plugin/resource.h"

void *ExporterClassDesc::Create(BOOL loading) {
    (void)loading;
    return &theExporterUtility;
}

const MCHAR *ExporterClassDesc::ClassName() { return GetResourceString(IDS_CLASS_NAME); }
const MCHAR *ExporterClassDesc::Category() { return GetResourceString(IDS_CATEGORY); }
HINSTANCE ExporterClassDesc::HInstance() { return GetModuleHandleOfPlugin(); }
