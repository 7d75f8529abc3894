/* A C11 client: includes every public header and calls through the shared library. */
#include <stdio.h>
#include <string.h>

#include "kiro/engine.h"

int main(void) {
    char text[16];
    unsigned char *block = (unsigned char *)AllocateMemory(64);
    int i;
    if (block == NULL) return 1;
    for (i = 0; i < 64; ++i) {
        if (block[i] != 0) return 2;
    }
    FreeMemory(block);
    if (InttoAscii(-15, text) != text || strcmp(text, "-15") != 0) return 3;
    printf("c client ok\n");
    return 0;
}
