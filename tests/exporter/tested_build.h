// Which host build a test program tests, known at run time: the test sources of the later hosts are
// compiled once and linked into a program per host, which compiles tested_build.cpp with its own host.
#pragma once

// The host release of the exporter this program links (3 to 6).
int TestedHostVersion();

// The path of that host's plug-in module.
const char *TestedModulePath();
