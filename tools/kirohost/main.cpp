// kirohost: the stand-in host program that loads the exporter plug-in and runs the main job.
#include <iostream>
#include <string>
#include <vector>

#include "interrupted_run.h"
#include "job.h"

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    kirohost::RemoveStagedFilesWhenInterrupted();
    return kirohost::RunKirohost(args, std::cout, std::cerr);
}
