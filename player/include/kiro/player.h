/* Kiro player: exported .msh, .skn, .scn and .act files read and drawn with the engine, as the exporter's
   preview draws the scene they were written from. A C client includes this and links -lkiroplayer (which
   brings -lkiroengine). Valid C11 and C++; every call runs on the caller's thread, one at a time. */
#ifndef KIRO_PLAYER_H
#define KIRO_PLAYER_H

#include <stddef.h>
#include <stdint.h>

/* Every exported player function is declared with KIRO_PLAYER_API on one line. */
#if defined(KIRO_BUILDING_PLAYER)
#define KIRO_PLAYER_API __attribute__((visibility("default")))
#else
#define KIRO_PLAYER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One opened file with the engine scene built from it. */
typedef struct Player Player;

/* The result of every call that can fail. A call that fails changes nothing, and GetPlayerMessage tells
   what failed and where (for a malformed file: the chunk, the offset and what is wrong). */
typedef enum PlayerStatus {
    PlayerStatusOk = 0,
    PlayerStatusBadArgument = 1, /* a null pointer, a size, pitch or format out of its range, a number that is none */
    PlayerStatusUnreadable = 2,  /* the file could not be opened or read */
    PlayerStatusBadFile = 3,     /* the bytes are no well-formed exported file (or are cut short) */
    PlayerStatusOutOfRange = 4,  /* a time outside the file's range, a camera or object index the file does not hold */
    PlayerStatusWrongKind = 5,   /* a motion for a file that is no skinned mesh, a motion file that is none */
    PlayerStatusOutOfMemory = 6
} PlayerStatus;

/* The four kinds of exported file. */
typedef enum PlayerFileKind {
    PlayerFileMesh = 1,        /* .msh: one mesh with its materials and textures */
    PlayerFileSkinnedMesh = 2, /* .skn: one mesh skinned on its skeleton, at rest unless a motion is attached */
    PlayerFileScene = 3,       /* .scn: a whole scene with its animation */
    PlayerFileMotion = 4       /* .act: bones with their keys, nothing to draw alone */
} PlayerFileKind;

/* What GetPlayerObjectCount and GetPlayerObjectName count and name, in file order. */
typedef enum PlayerObjectKind {
    PlayerObjectMesh = 1, /* rigid and skinned meshes */
    PlayerObjectDummy = 2,
    PlayerObjectCamera = 3,
    PlayerObjectLight = 4,
    PlayerObjectBone = 5,
    PlayerObjectMaterial = 6
} PlayerObjectKind;

/* The camera argument of DrawPlayerFrame: a camera's index in file order (0 is the first), or one of these. */
enum PlayerCameraChoice {
    PlayerCameraDefault = -1, /* the file's first camera, or for a file without one the framing below */
    PlayerCameraFraming = -2  /* the preview's own framing: the whole scene in front of a 60-degree camera */
};

/* The pixel layouts DrawPlayerFrame writes. */
typedef enum PlayerPixelFormat {
    PlayerPixelsRGBA = 1, /* four bytes per pixel: red, green, blue, then 255 */
    PlayerPixelsXRGB = 2  /* one 32-bit word per pixel, 0x00RRGGBB in the machine's byte order */
} PlayerPixelFormat;

/* The largest picture DrawPlayerFrame draws: each side at most 8192 pixels, 16 Mi pixels in all. */
#define PLAYER_LARGEST_SIDE 8192
#define PLAYER_LARGEST_PICTURE (16 * 1024 * 1024)

/* One texture of the file: what it is and whether the player could show it. */
typedef struct PlayerTextureInfo {
    uint32_t number;   /* the number materials name it by (from 1) */
    uint32_t mapKind;  /* 0x10000 diffuse, 0x20000 opacity, 0x40000 reflection */
    int32_t embedded;  /* 1: the image file's bytes are in the file; 0: the file names it */
    uint32_t byteSize; /* embedded: the image file's length (0 when the exporter could not open it) */
    const char *name;  /* named: the image file's name, as the file holds it; embedded: "" */
    int32_t width;     /* the decoded image's size; 0 and 0 when it could not be found or decoded */
    int32_t height;
} PlayerTextureInfo;

/* Reads the image file that a texture of the file names. name is the name as the file holds it (no folder).
   Returns 1 with *bytes and *size set to the image file's bytes, which must stay valid until the source is
   called again or the open call returns; 0 when there is no such image (the texture is then missing). */
typedef int32_t (*PlayerTextureSource)(void *user, const char *name, const void **bytes, size_t *size);

/* Opening and closing */
KIRO_PLAYER_API int32_t OpenPlayerFile(const char *path, const char *textureFolder, Player **player);                             /* PlayerStatus; reads the file at path and opens it as OpenPlayerBytes does, textures by name from textureFolder (NULL: the file's own folder); *player is NULL after a failure */
KIRO_PLAYER_API int32_t OpenPlayerBytes(const void *bytes, size_t size, PlayerTextureSource source, void *user, Player **player); /* PlayerStatus; the file's bytes, read during the call only; textures by name through source (NULL: they are missing); *player is NULL after a failure */
KIRO_PLAYER_API void ClosePlayer(Player *player);                                                                                 /* frees the player and everything it built; NULL is ignored */

/* A skinned mesh played with a bone motion */
KIRO_PLAYER_API int32_t AttachPlayerMotionFile(Player *player, const char *path);                /* PlayerStatus; reads an .act file and attaches it as AttachPlayerMotionBytes does */
KIRO_PLAYER_API int32_t AttachPlayerMotionBytes(Player *player, const void *bytes, size_t size); /* PlayerStatus; the .act's keys move the .skn's bones of the same names, in place of any motion attached before */
KIRO_PLAYER_API int32_t DetachPlayerMotion(Player *player);                                      /* PlayerStatus; the skeleton at rest again */

/* What the file holds */
KIRO_PLAYER_API int32_t GetPlayerFileKind(const Player *player);                                            /* a PlayerFileKind, 0 for NULL */
KIRO_PLAYER_API int32_t GetPlayerTimeRange(const Player *player, int32_t *firstTick, int32_t *lastTick);    /* PlayerStatus; the ticks DrawPlayerFrame takes (4800 a second), both ends included */
KIRO_PLAYER_API int32_t GetPlayerObjectCount(const Player *player, int32_t kind);                           /* objects of a PlayerObjectKind in the file, 0 for NULL or another kind */
KIRO_PLAYER_API const char *GetPlayerObjectName(const Player *player, int32_t kind, int32_t index);         /* its name as the file holds it, up to a zero byte in it; NULL for an index out of range */
KIRO_PLAYER_API int32_t FindPlayerCamera(const Player *player, const char *name);                           /* index of the first camera of exactly that name, -1 when none */
KIRO_PLAYER_API int32_t GetPlayerTextureCount(const Player *player);                                        /* textures of the file, 0 for NULL */
KIRO_PLAYER_API int32_t GetPlayerTextureInfo(const Player *player, int32_t index, PlayerTextureInfo *info); /* PlayerStatus; the names stay valid while the player is open */
KIRO_PLAYER_API int32_t GetPlayerNoteCount(const Player *player);                                           /* notes of the open: what the player could not show as the file asks (a texture that is no image), 0 for NULL */
KIRO_PLAYER_API const char *GetPlayerNote(const Player *player, int32_t index);                             /* one note, NULL for an index out of range */
KIRO_PLAYER_API const char *GetPlayerMessage(const Player *player);                                         /* what the player's last failing call said, "" after a success; NULL: the last failing call that had no player (an open) */

/* Drawing */
KIRO_PLAYER_API int32_t DrawPlayerFrame(Player *player, int32_t tick, int32_t camera, void *pixels, int32_t width, int32_t height, int32_t pitch, int32_t format); /* PlayerStatus; the scene at the tick through the camera (an index or a PlayerCameraChoice) into width x height pixels of the format, rows from the top, pitch bytes apart */
KIRO_PLAYER_API int32_t ConvertPlayerSecondsToTicks(double seconds, int32_t *ticks);                                                                               /* PlayerStatus; seconds x 4800 rounded to the nearest tick; refuses a number that is none and one beyond 32 bits */

/* A published page's settings: what the parameter file that the publish wizard writes beside the exported file
   says (its keys are named at each field; docs/web_page.md gives their meaning). Positions are in the file's
   own coordinates, angles in degrees, colours 0x00RRGGBB. */
typedef struct PlayerSettings {
    int32_t width; /* resolution: the picture's size in pixels */
    int32_t height;
    int32_t fullScreen;      /* fullscreen: 1 when the page's picture fills its window */
    int32_t framesPerSecond; /* fps: the most frames the page draws in a second */
    int32_t loader;          /* loader: 1 when the page shows a loading screen while its files load */
    uint32_t loaderColor;    /* loader_col */
    uint32_t viewportColor;  /* viewport_col: the background of a mesh or skinned mesh (a scene brings its own) */
    int32_t depthBuffer;     /* zbuffer: 1 depth-buffered, 0 depth-sorted */
    int32_t superSample;     /* supersample: 1 supersampled, except while the sequence turns or a motion plays */
    int32_t renderMode;      /* rendermode: 0 dots, 1 wireframe, 2 solid, 3 textured */
    int32_t shadeMode;       /* shademode: 0 none (unlit), 1 Lambert (flat), 2 Gouraud */
    int32_t cullMode;        /* cullmode: 0 front sides drawn, 1 back sides, 2 both */
    float meshAngle[3];      /* mesh_angle: the mesh turned about x, then y, then z */
    float pivot[3];          /* pivot_pos: the point the mesh turns about */
    float cameraPosition[3]; /* camera_pos */
    float fieldOfView;       /* fov */
    float cameraTarget[3];   /* target_pos */
    int32_t orbit;           /* interaction_orbit: the page's mouse and touch turn the camera about its target */
    int32_t zoom;            /* interaction_zoom: the wheel and a pinch move it nearer or farther */
    int32_t pan;             /* interaction_pan: a right-button or two-finger drag moves camera and target */
    float lightPosition[3];  /* light_pos: the omni light of a mesh or skinned mesh */
    uint32_t lightColor;     /* light_col */
    float nearAttenuation;   /* near: full light up to this distance */
    float farAttenuation;    /* far: no light beyond it */
    float intensity;         /* intensity */
    int32_t sequence;        /* sequence: 1 when the mesh turns */
    float sequenceSpeed;     /* sequence_speed: turns a minute */
    float sequenceAngle[3];  /* sequence_angle: one turn, about x, y and z together */
    uint32_t windowColor;    /* window_col: the page's panels */
    int32_t windowMesh;      /* window_mesh: the panel of the mesh's modes */
    int32_t windowLight;     /* window_light: the light's panel */
    int32_t windowCamera;    /* window_camera: the camera's panel */
    int32_t windowPlayer;    /* window_player: play, pause and a time slider */
    int32_t freeCamera;      /* no key (0 when read): 1 when a scene is seen through the camera above, not its own */
    int32_t sceneModes;      /* no key (0 when read): 1 when a scene's meshes too are drawn in the modes above */
} PlayerSettings;

/* A parameter file read: its settings, the file it publishes, its actions and the lines it could not use. */
typedef struct PlayerParameters PlayerParameters;

/* The largest number of notes a parameter file keeps; the last of them counts the lines beyond. */
#define PLAYER_PARAMETER_NOTES 100

/* Settings and parameter files */
KIRO_PLAYER_API void SetPlayerSettingsDefaults(PlayerSettings *settings);                                                   /* the wizard's defaults: what it writes when nothing was changed */
KIRO_PLAYER_API int32_t ReadPlayerParameters(const char *text, size_t size, PlayerParameters **parameters);                 /* PlayerStatus; the defaults, then each key line of text in order (the last of a key counts); a line it cannot use is a note and changes nothing; *parameters NULL after a failure */
KIRO_PLAYER_API int32_t ChangePlayerParameters(PlayerParameters *parameters, const char *text, size_t size);                /* PlayerStatus; more key lines read onto the same parameters, as ReadPlayerParameters reads them */
KIRO_PLAYER_API void FreePlayerParameters(PlayerParameters *parameters);                                                    /* NULL is ignored */
KIRO_PLAYER_API int32_t GetPlayerParameterSettings(const PlayerParameters *parameters, PlayerSettings *settings);           /* PlayerStatus; the settings read so far */
KIRO_PLAYER_API const char *GetPlayerParameterFileName(const PlayerParameters *parameters);                                 /* the filename key's value, "" without one, NULL for NULL */
KIRO_PLAYER_API int32_t GetPlayerParameterActionCount(const PlayerParameters *parameters);                                  /* action lines, in file order; 0 for NULL */
KIRO_PLAYER_API const char *GetPlayerParameterActionFile(const PlayerParameters *parameters, int32_t index);                /* the .act file an action line names; NULL for an index out of range */
KIRO_PLAYER_API const char *GetPlayerParameterActionName(const PlayerParameters *parameters, int32_t index);                /* the name the page lists it by; NULL for an index out of range */
KIRO_PLAYER_API int32_t GetPlayerParameterNoteCount(const PlayerParameters *parameters);                                    /* lines that could not be used (at most PLAYER_PARAMETER_NOTES), 0 for NULL */
KIRO_PLAYER_API const char *GetPlayerParameterNote(const PlayerParameters *parameters, int32_t index);                      /* "line N: ..." ; NULL for an index out of range */
KIRO_PLAYER_API int32_t SetPlayerSettings(Player *player, const PlayerSettings *settings);                                  /* PlayerStatus; every frame from now on is drawn with the settings (NULL: as without, the preview's picture); refused when a value is out of its range */
KIRO_PLAYER_API int32_t GetPlayerLoopRange(const Player *player, int32_t *firstTick, int32_t *lastTick);                    /* PlayerStatus; the ticks a page plays in a loop: the time range, lengthened to whole turns of the settings' sequence */
KIRO_PLAYER_API int32_t GetPlayerView(Player *player, int32_t tick, int32_t camera, float *eye, float *target, float *fov); /* PlayerStatus; where DrawPlayerFrame would look from and at, three floats each, and its field of view */

#ifdef __cplusplus
}
#endif

#endif /* KIRO_PLAYER_H */
