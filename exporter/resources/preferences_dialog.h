// The template of the preferences dialog (resource 185), for the module's resource table.
#pragma once

#include <kiro_dialog_template.h>

extern const DialogTemplate kPreferencesDialogTemplate;
