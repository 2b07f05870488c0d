#pragma once
// Stand-in for the GUI windows, as far as the GUI state and the dispatch use them: the window
// list the GUI state keeps between events, the window pass around the scripts (BeginWindows
// before, EndWindows after: layout, events or painting by the event's type), focusing a window
// for a named control, the focused window's control list for Tab cycling, and the release of
// the windows' script references after every event. No window is ever made here: the list is
// empty, no window has focus, and the passes have nothing to do. Until the windows come, a
// test may watch the passes through SetPassObserver. The windows area replaces this file.
// Main thread only.
class BehaviourGUIState;
class GUIState;

class GUIWindowList
{
public:
    // After every event: each window lets go of its function, skin and style.
    void ReleaseScriptReferences() {}
};

namespace GUIWindows
{
    // The window pass: before the scripts that come after the windows (or before all of them
    // for a repaint) and after them. clip: whether the windows are clipped to the screen.
    void BeginWindows(GUIState& state, bool clip);
    void EndWindows(GUIState& state);
    // Gives keyboard focus to the window (-1: to no window); only when a window list exists.
    void FocusWindow(GUIState& state, int windowID);
    // The focused window's control list, or null when no window has focus.
    BehaviourGUIState* GetFocusedWindowState(GUIState& state);

    // What a test sees of the passes: "Begin" or "End" with the event type at that moment.
    typedef void (*PassObserver)(const char* pass, int eventType, void* userData);
    void SetPassObserver(PassObserver observer, void* userData);
}
