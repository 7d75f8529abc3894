// The exporter window's two toolbars: the main one (Nodes, Bones and Log tabs) and the Materials one, and what
// their buttons do.
#pragma once

#include <windows.h>

#include <cstdint>

// Command ids of the toolbar buttons.
#define ID_SAVE_SCENE 50000
#define ID_CLOSE 50001
#define ID_PREVIEW_CAMERA 50002
#define ID_FRAME_VIEW 50003
#define ID_TOGGLE_GRID 50004
#define ID_SHADE_UNLIT 50005
#define ID_SHADE_FLAT 50006
#define ID_SHADE_GOURAUD 50007
#define ID_RENDER_POINTS 50008
#define ID_RENDER_WIRE 50009
#define ID_RENDER_SOLID 50010
#define ID_RENDER_TEXTURED 50011
#define ID_SHAPE_BOX 50012
#define ID_SHAPE_SPHERE 50013
#define ID_SHAPE_CYLINDER 50014
#define ID_SPIN_VIEW1 50015
#define ID_SPIN_VIEW2 50016
#define ID_SPIN_VIEW3 50017
#define ID_SPIN_VIEW4 50018
#define ID_HELP 50019
#define ID_PREFERENCES 50020
#define ID_ABOUT 50021
#define ID_RENDER_PREVIEW 50022
#define ID_TEXTURE_PREVIEW 50023

constexpr int kFirstToolbarCommand = ID_SAVE_SCENE;
constexpr int kLastToolbarCommand = ID_TEXTURE_PREVIEW;

// The hidden bit of a mesh's flag word (the scene pass skips the mesh), set and cleared directly on the grids.
constexpr uint32_t kMeshHiddenBit = 0x4000;

// Destroys the window's toolbar, if any, and creates the main toolbar (not shown yet) with its button states
// from the dialog's state and the preferences. 1, or 0 when it cannot be created.
int CreateExporterToolbar(HWND dialog);
// Destroys the window's toolbar and creates the Materials toolbar (not shown yet), its spin and shape buttons
// checked from the dialog's state. 1, or 0 when it cannot be created.
int CreateMaterialsToolbar(HWND dialog);

// One toolbar command of the window (50000 to 50023, ID_CLOSE excepted, which the window handles itself).
void RunToolbarCommand(HWND dialog, int command);

struct NodeRecord;
// A camera record chosen on a page (double click): its engine camera becomes the main scene's active camera, and
// when it did while the mouse camera was on, the mouse camera ends and its button is unchecked, as if the
// button had been pressed: the drags stop and the next press looks through the "PCamera" again.
void ChoosePreviewCamera(NodeRecord *record);

// The path of the help file: the installation folder, '\' and "Kiro.chm". 0 (path empty) when the folder is
// empty or the path would not fit size - 1 characters: a cut path would name another file.
int HelpFilePath(const char *installFolder, char *path, size_t size);
