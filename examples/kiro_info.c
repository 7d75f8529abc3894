/* kiro_info: reports what the engine found out about this machine. */
#include <stdio.h>

#include "kiro/engine.h"

int main(void) {
    void *block = AllocateMemory(16);
    printf("Kiro engine: allocator %s\n", block ? "ok" : "failed");
    FreeMemory(block);
    return 0;
}
