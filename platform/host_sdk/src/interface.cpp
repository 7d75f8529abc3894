// Host SDK stand-in: the host interface's rollup pages, the utility link and the host's time settings.
#include <cstdint>
#include <cstring>

#include "utilapi.h"

// Keeps rollup pages, progress events and timed colours in tables on the Interface object. The
// constructor makes the main window and a command panel inside it, and both AddRollupPage
// overloads pass through AddPage, which creates pages under that panel. Deleting a page marks its
// record but leaves it in the table. Progress calls append an event and then hand it to the
// observer, if one is set. Ambient and background colours have separate key tables but share the
// same lookup and insertion.
Interface::Interface(INode *r) : root(r) {
    mainWindow = CreateWindowExA(0, "STATIC", "3ds max", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                                 nullptr, nullptr);
    commandPanel = CreateWindowExA(0, "STATIC", "Command Panel", WS_CHILD | WS_VISIBLE, 800, 0, 224, 768, mainWindow,
                                   nullptr, nullptr, nullptr);
}

// The pages still open go with the main window.
Interface::~Interface() {
    // The window may already have been destroyed elsewhere, hence the IsWindow test. The command
    // panel is its child and needs no call of its own.
    if (mainWindow && IsWindow(mainWindow)) DestroyWindow(mainWindow);
}

HWND Interface::AddRollupPage(HINSTANCE hInst, MCHAR *dlgTemplate, DLGPROC dlgProc, MCHAR *title, LPARAM param,
                              DWORD flags, int category) {
    return AddPage(hInst, dlgTemplate, dlgProc, title, param, flags, category, TRUE);
}

HWND Interface::AddRollupPage(HINSTANCE hInst, MCHAR *dlgTemplate, DLGPROC dlgProc, MCHAR *title, LPARAM param,
                              DWORD flags) {
    // The cleared last argument tells this record apart from one whose caller passed
    // ROLLUP_CAT_STANDARD explicitly.
    return AddPage(hInst, dlgTemplate, dlgProc, title, param, flags, ROLLUP_CAT_STANDARD, FALSE);
}

// The page is recorded before its dialog is made, so that a page procedure that looks at the host
// during WM_INITDIALOG finds it.
HWND Interface::AddPage(HINSTANCE hInst, MCHAR *dlgTemplate, DLGPROC dlgProc, MCHAR *title, LPARAM param, DWORD flags,
                        int category, BOOL categoryGiven) {
    RollupPageRecord record = {};
    record.hInst = hInst;
    record.dlgTemplate = reinterpret_cast<UINT_PTR>(dlgTemplate);
    record.dlgProc = dlgProc;
    if (title) {
        // The record starts zeroed and the copy stops one byte short, so an overlong title is cut
        // but still terminated.
        std::strncpy(record.title, title, sizeof record.title - 1);
    }
    record.param = param;
    record.flags = flags;
    record.category = category;
    record.categoryGiven = categoryGiven;
    int at = rollups.Append(1, &record);
    HWND page = CreateDialogParamA(hInst, dlgTemplate, commandPanel, dlgProc, param);
    // Stored through the index, because a page procedure that adds another page during creation
    // may make the table grow. Until this line the handle is null, and it stays null if creation
    // failed.
    rollups[at].hwnd = page;
    if (page && title) SetWindowTextA(page, title);
    return page;
}

void Interface::DeleteRollupPage(HWND hRollup) {
    for (int i = 0; i < rollups.Count(); ++i) {
        // Windows can reuse handle values, so records already deleted are passed over.
        if (rollups[i].hwnd == hRollup && !rollups[i].deleted) {
            // Marked before DestroyWindow, so a page procedure handling WM_DESTROY already sees
            // its page as deleted.
            rollups[i].deleted = TRUE;
            if (hRollup) DestroyWindow(hRollup);
            return;
        }
    }
}

void Interface::RollupMouseMessage(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)hDlg;
    (void)message;
    (void)wParam;
    (void)lParam;
    ++mouseMessages;
}

void Interface::SetCurFilePath(const char *path) {
    filePath = path ? path : "";
    const char *slash = path ? std::strrchr(path, '\\') : nullptr;
    // Only a backslash separates: "scenes\a.max" gives "a.max", a path without one is its own
    // name, and null empties both strings.
    fileName = slash ? slash + 1 : (path ? path : "");
}

IUtil::IUtil() = default;
IUtil::~IUtil() = default;

// --- Host-wide settings ---------------------------------------------------------------------------

static int ticksPerFrame = 160;

int GetTicksPerFrame() { return ticksPerFrame; }
void SetTicksPerFrame(int ticks) { ticksPerFrame = ticks > 0 ? ticks : 160; }
double GetMasterScale(int type) {
    (void)type;
    return 1.0;
}

// --- Environment and progress ----------------------------------------------------------------------

namespace {

// The colour that holds at t: the last one set at or before t, the first before every key, black
// when none was set. valid is narrowed to the span of that key.
Point3 ColorAt(const Tab<Interface::TimedColor> &keys, TimeValue t, Interval &valid) {
    // With no keys, black holds for all time, so valid is left as it came.
    if (keys.Count() == 0) return Point3(0.0f, 0.0f, 0.0f);
    int at = 0;
    while (at + 1 < keys.Count() && keys[at + 1].t <= t) ++at;
    const TimeValue from = at == 0 ? TIME_NegInfinity : keys[at].t;
    // Intervals include both ends, so a span stops one tick before the next key: with keys at 0,
    // 100 and 200, t = 150 gives 100 to 199.
    const TimeValue to = at + 1 < keys.Count() ? keys[at + 1].t - 1 : TIME_PosInfinity;
    valid &= Interval(from, to);
    return keys[at].color;
}

// Keeps the keys sorted by time; a key at a time already set replaces it.
void SetColorAt(Tab<Interface::TimedColor> &keys, TimeValue t, Point3 color) {
    int at = 0;
    while (at < keys.Count() && keys[at].t < t) ++at;
    if (at < keys.Count() && keys[at].t == t) {
        keys[at].color = color;
        return;
    }
    const Interface::TimedColor key{t, color};
    // Here at is the first later key, or the count if none is, which keeps the order ColorAt's
    // scan relies on.
    keys.Insert(at, 1, &key);
}

}  // namespace

Point3 Interface::GetAmbient(TimeValue t, Interval &valid) { return ColorAt(ambientKeys, t, valid); }
Point3 Interface::GetBackGround(TimeValue t, Interval &valid) { return ColorAt(backgroundKeys, t, valid); }
void Interface::SetAmbient(TimeValue t, Point3 color) { SetColorAt(ambientKeys, t, color); }
void Interface::SetBackGround(TimeValue t, Point3 color) { SetColorAt(backgroundKeys, t, color); }

BOOL Interface::ProgressStart(MCHAR *title, BOOL dispBar, LPTHREAD_START_ROUTINE fn, LPVOID arg) {
    (void)arg;
    ProgressEventRecord event = {};
    event.kind = PROGRESS_EVENT_START;
    if (title) std::strncpy(event.title, title, sizeof event.title - 1);
    event.barShown = dispBar;
    // The routine is only noted as given; it is not run here.
    event.fnGiven = fn != nullptr;
    progressEvents.Append(1, &event);
    progressShowing = TRUE;
    // Called last, so the observer finds the event recorded and the showing flag set.
    if (progressObserver) progressObserver(progressObserverContext, event);
    return TRUE;
}

void Interface::ProgressUpdate(int pct, BOOL showPct, MCHAR *title) {
    (void)showPct;
    (void)title;
    ProgressEventRecord event = {};
    event.kind = PROGRESS_EVENT_UPDATE;
    // Stored as passed, without clamping to 0 to 100.
    event.percent = pct;
    progressEvents.Append(1, &event);
    if (progressObserver) progressObserver(progressObserverContext, event);
}

void Interface::ProgressEnd() {
    ProgressEventRecord event = {};
    event.kind = PROGRESS_EVENT_END;
    progressEvents.Append(1, &event);
    progressShowing = FALSE;
    if (progressObserver) progressObserver(progressObserverContext, event);
}
