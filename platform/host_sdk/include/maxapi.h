// Host SDK: Interface, the host application as a plug-in sees it (scene root, rollup pages, time).
#pragma once

#include "inode.h"
#include "interval.h"
#include "strclass.h"

#define ROLLUP_CAT_STANDARD 4000

// Host side: one rollup page a plug-in added, as the host recorded it.
struct RollupPageRecord {
    HINSTANCE hInst;
    UINT_PTR dlgTemplate;  // the template's resource id
    DLGPROC dlgProc;
    char title[64];
    LPARAM param;
    DWORD flags;
    int category;        // ROLLUP_CAT_STANDARD when the caller gave none
    BOOL categoryGiven;  // FALSE for the form without category
    HWND hwnd;           // the page's window (null when it could not be made)
    BOOL deleted;        // removed again through DeleteRollupPage
};

// Host side: one call of the progress functions, as the host recorded it.
enum ProgressEventKind { PROGRESS_EVENT_START, PROGRESS_EVENT_UPDATE, PROGRESS_EVENT_END };
struct ProgressEventRecord {
    ProgressEventKind kind;
    char title[64];  // the start's title (cut), empty for the others
    BOOL barShown;   // the start's dispBar
    BOOL fnGiven;    // the start was given a progress function
    int percent;     // the update's percentage
};

class HSDK_API Interface {
public:
    // The host scene (not owned) and the host's main window with its command panel, which hold the
    // rollup pages.
    explicit Interface(INode *root);
    ~Interface();
    Interface(const Interface &) = delete;
    Interface &operator=(const Interface &) = delete;

    INode *GetRootNode() const { return root; }
    HWND GetMAXHWnd() const { return mainWindow; }

    // Rollup pages of the command panel; adding a page creates its dialog (WM_INITDIALOG first).
#if KIRO_HOST_VERSION >= 4
    HWND AddRollupPage(HINSTANCE hInst, MCHAR *dlgTemplate, DLGPROC dlgProc, MCHAR *title, LPARAM param, DWORD flags,
                       int category);
#endif
    HWND AddRollupPage(HINSTANCE hInst, MCHAR *dlgTemplate, DLGPROC dlgProc, MCHAR *title, LPARAM param = 0,
                       DWORD flags = 0);
    void DeleteRollupPage(HWND hRollup);
    void RollupMouseMessage(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

    // Time.
    Interval GetAnimRange() const { return animRange; }
    void SetAnimRange(Interval range) { animRange = range; }
    TimeValue GetTime() const { return currentTime; }
    void SetTime(TimeValue t, BOOL redraw = TRUE) {
        (void)redraw;
        currentTime = t;
    }

    // The scene file.
    MSTR &GetCurFileName() { return fileName; }
    MSTR &GetCurFilePath() { return filePath; }

    // Host side: what the plug-ins did.
    HWND GetCommandPanel() const { return commandPanel; }
    void SetCurFilePath(const char *path);  // also sets the file name (the text after the last '\')
    int NumRollupPageRecords() const { return rollups.Count(); }
    const RollupPageRecord &GetRollupPageRecord(int i) const { return rollups[i]; }
    int NumRollupMouseMessages() const { return mouseMessages; }

    // Environment: the ambient light and background colours (0 to 1) as animated values. A colour set at
    // a time holds from that time on, until the next one; before the first it is the first. The
    // validity interval is narrowed to the span the returned colour holds.
    struct TimedColor {
        TimeValue t;
        Point3 color;
    };
    Point3 GetAmbient(TimeValue t, Interval &valid);
    Point3 GetBackGround(TimeValue t, Interval &valid);
    void SetAmbient(TimeValue t, Point3 color);
    void SetBackGround(TimeValue t, Point3 color);

    // The progress bar of long operations. The host never calls fn here: the stand-in has no second
    // thread that would poll it for a cancel.
    BOOL ProgressStart(MCHAR *title, BOOL dispBar, LPTHREAD_START_ROUTINE fn, LPVOID arg);
    void ProgressUpdate(int pct, BOOL showPct = TRUE, MCHAR *title = nullptr);
    void ProgressEnd();

    // Host side: every progress call in order.
    int NumProgressEvents() const { return progressEvents.Count(); }
    const ProgressEventRecord &GetProgressEvent(int i) const { return progressEvents[i]; }
    void ClearProgressEvents() { progressEvents.ZeroCount(); }
    // Whether a progress bar is showing (started and not ended).
    BOOL InProgress() const { return progressShowing; }
    // Host side: observer is told of each progress call as it is made, with the record above (null: nobody), as
    // the host's status bar shows it to the user.
    using ProgressObserver = void (*)(void *context, const ProgressEventRecord &event);
    void ObserveProgress(ProgressObserver observer, void *context) {
        progressObserver = observer;
        progressObserverContext = context;
    }

    // The render output settings: size in pixels and image aspect (width over height); 640 by 480 and 4:3 at
    // start. Host side: SetRendOutput changes them.
    int GetRendWidth() const { return rendWidth; }
    int GetRendHeight() const { return rendHeight; }
    float GetRendImageAspect() const { return rendImageAspect; }
    void SetRendOutput(int width, int height, float imageAspect) {
        rendWidth = width;
        rendHeight = height;
        rendImageAspect = imageAspect;
    }

private:
    HWND AddPage(HINSTANCE hInst, MCHAR *dlgTemplate, DLGPROC dlgProc, MCHAR *title, LPARAM param, DWORD flags,
                 int category, BOOL categoryGiven);

    INode *root;
    HWND mainWindow = nullptr;
    HWND commandPanel = nullptr;
    Interval animRange = Interval(0, 100 * 160);
    TimeValue currentTime = 0;
    MSTR fileName;
    MSTR filePath;
    Tab<RollupPageRecord> rollups;
    int mouseMessages = 0;

    Tab<TimedColor> ambientKeys;
    Tab<TimedColor> backgroundKeys;
    Tab<ProgressEventRecord> progressEvents;
    BOOL progressShowing = FALSE;
    ProgressObserver progressObserver = nullptr;
    void *progressObserverContext = nullptr;

    int rendWidth = 640;
    int rendHeight = 480;
    float rendImageAspect = 4.0f / 3.0f;
};

HSDK_API int GetTicksPerFrame();
HSDK_API void SetTicksPerFrame(int ticks);  // 160 (30 frames a second) at start
HSDK_API double GetMasterScale(int type);
