/* A C11 client of the player: the header compiles as strict C, the shared library links alone, and a call
   given what no file is fails with a status and a message. */
#include <stdio.h>
#include <string.h>

#include "kiro/player.h"

int main(void) {
    static const unsigned char notAFile[] = {'S', 'C', 'N', 1, 0, 0};
    Player *player = NULL;
    int32_t ticks = 0;
    if (OpenPlayerBytes(notAFile, sizeof notAFile, NULL, NULL, &player) != PlayerStatusBadFile) return 1;
    if (player != NULL || GetPlayerMessage(NULL) == NULL || GetPlayerMessage(NULL)[0] == '\0') return 2;
    if (ConvertPlayerSecondsToTicks(0.5, &ticks) != PlayerStatusOk || ticks != 2400) return 3;
    if (DrawPlayerFrame(NULL, 0, PlayerCameraDefault, &ticks, 1, 1, 4, PlayerPixelsXRGB) != PlayerStatusBadArgument)
        return 4;
    ClosePlayer(NULL);
    printf("player c client ok: %s\n", GetPlayerMessage(NULL));
    return 0;
}
