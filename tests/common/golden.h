// The one switch that rewrites the golden files (images and traces) instead of comparing with them:
// KIRO_UPDATE_GOLDEN=1 in the environment. Look at what it wrote before committing it.
#pragma once

// True when KIRO_UPDATE_GOLDEN is 1.
bool UpdatingGoldenFiles();
