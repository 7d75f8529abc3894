// kiroplay FILE [options]: an exported file drawn with the engine as the exporter's preview draws it.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "play.h"

int main(int argc, char **argv) {
    return kiroplay::RunKiroplay(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                                 isatty(STDERR_FILENO) != 0);
}
