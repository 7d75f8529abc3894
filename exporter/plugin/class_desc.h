// The class descriptor that presents the exporter utility to the host.
#pragma once

#include <iparamb2.h>

// The plug-in's class identity.
#define KIRO_EXPORTER_CLASS_ID Class_ID(0x4B49524F, 0x45585054)

class ExporterClassDesc : public ClassDesc2 {
public:
    ~ExporterClassDesc() override = default;
    int IsPublic() override { return TRUE; }
    void *Create(BOOL loading = FALSE) override;  // the static utility object, whatever loading says
    const MCHAR *ClassName() override;            // string 3
    SClass_ID SuperClassID() override { return UTILITY_CLASS_ID; }
    Class_ID ClassID() override { return KIRO_EXPORTER_CLASS_ID; }
    const MCHAR *Category() override;  // string 2, which the table lacks: null
    const MCHAR *InternalName() override { return "Kiro"; }
    HINSTANCE HInstance() override;
};
