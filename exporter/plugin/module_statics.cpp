// The module's static objects, defined in one file so that they are constructed in this order: the
// class descriptor, the utility object, the mouse-drag state. (The engine's memory routines pick their
// processor paths before any of these, from a load-time constructor of the engine.)
#include "plugin/class_desc.h"
#include "state/exporter_utility.h"
#include "ui/mouse_drag.h"

ExportContext *theExportContext = nullptr;

static ExporterClassDesc theClassDesc;
ExporterUtility theExporterUtility;
MouseDragState theMouseDrag = {0, {-1, -1}, {-1, -1}};

ClassDesc2 *GetExporterClassDesc() { return &theClassDesc; }
