/* Plays an exported file into PNG frames through the player's C interface (kiro/player.h): opens the file,
 * attaches a bone motion when one is given, and draws frames evenly over the file's time range through its
 * first camera (or, for a file without one, the framing the exporter's preview uses), 512 x 384 pixels each,
 * as the preview shows them. The textures a file names are read from its own folder.
 *
 *   play_scene FILE OUTDIR [COUNT [MOTION.act]]     (COUNT frames, 5 unless given; OUTDIR must exist)
 *
 * Each frame is written as OUTDIR/frame_NNN.png and named on the standard output with its tick. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "kiro/player.h"

enum { kWidth = 512, kHeight = 384, kLargestCount = 10000 };

int main(int argc, char **argv) {
    Player *player = NULL;
    int32_t first = 0, last = 0, status, i, count = 5;
    unsigned char *pixels;
    if (argc < 3 || argc > 5) {
        fprintf(stderr, "usage: play_scene FILE OUTDIR [COUNT [MOTION.act]]\n");
        return 2;
    }
    if (argc >= 4) {
        char *end = NULL;
        const long asked = strtol(argv[3], &end, 10);
        if (end == argv[3] || *end != '\0' || asked < 1 || asked > kLargestCount) {
            fprintf(stderr, "play_scene: COUNT must be a number from 1 to %d, not %s\n", kLargestCount, argv[3]);
            return 2;
        }
        count = (int32_t)asked;
    }

    /* Every call says what failed: a status, and the words GetPlayerMessage gives. */
    status = OpenPlayerFile(argv[1], NULL, &player);
    if (status != PlayerStatusOk) {
        fprintf(stderr, "play_scene: %s\n", GetPlayerMessage(NULL));
        return 1;
    }
    for (i = 0; i < GetPlayerNoteCount(player); ++i)
        fprintf(stderr, "play_scene: note: %s\n", GetPlayerNote(player, i));
    if (argc == 5 && AttachPlayerMotionFile(player, argv[4]) != PlayerStatusOk) {
        fprintf(stderr, "play_scene: %s\n", GetPlayerMessage(player));
        ClosePlayer(player);
        return 1;
    }
    GetPlayerTimeRange(player, &first, &last);

    pixels = malloc((size_t)kWidth * kHeight * 4);
    if (pixels == NULL) {
        ClosePlayer(player);
        return 1;
    }
    for (i = 0; i < count; ++i) {
        /* Evenly from the first tick to the last, both included. */
        const int32_t tick = count == 1 ? first : (int32_t)(first + ((long long)last - first) * i / (count - 1));
        char name[4096];
        status =
            DrawPlayerFrame(player, tick, PlayerCameraDefault, pixels, kWidth, kHeight, kWidth * 4, PlayerPixelsRGBA);
        if (status != PlayerStatusOk) {
            fprintf(stderr, "play_scene: %s\n", GetPlayerMessage(player));
            break;
        }
        snprintf(name, sizeof name, "%s/frame_%03d.png", argv[2], (int)i);
        if (!stbi_write_png(name, kWidth, kHeight, 4, pixels, kWidth * 4)) {
            fprintf(stderr, "play_scene: cannot write %s\n", name);
            status = PlayerStatusUnreadable;
            break;
        }
        printf("%s tick %d\n", name, (int)tick);
    }
    free(pixels);
    ClosePlayer(player);
    return status == PlayerStatusOk ? 0 : 1;
}
