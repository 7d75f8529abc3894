// The class descriptor's answers to the host.
#include "plugin/class_desc.h"

#include "plugin/plugin_entry.h"
#include "resources/resource.h"
#include "state/exporter_utility.h"
#include "state/module_handle.h"

void *ExporterClassDesc::Create(BOOL loading) {
    (void)loading;
    // The object is static and belongs to the module, so nobody may delete what this returns.
    return &theExporterUtility;
}

// The name lies in GetResourceString's shared buffer and lasts only until that function's next
// call.
const MCHAR *ExporterClassDesc::ClassName() { return GetResourceString(IDS_CLASS_NAME); }
const MCHAR *ExporterClassDesc::Category() { return GetResourceString(IDS_CATEGORY); }
HINSTANCE ExporterClassDesc::HInstance() { return GetModuleHandleOfPlugin(); }
