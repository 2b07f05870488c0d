#pragma once
// The immediate-mode GUI's floating windows.
//
// In every OnGUI pass a script registers each of its windows (DoWindow: ID, rect, window
// function, title, style, skin). The window list keeps one record per ID from event to event,
// ordered by depth (front first); the window pass around the scripts (BeginWindows before,
// EndWindows after) gives each input event to one window at most, calls every window function
// in the layout pass, paints the windows back to front on a repaint, and deletes the windows no
// script registered in a layout pass. A click focuses and raises the window under the mouse;
// DragWindow moves the current window by a rect of its own.
//
// The window functions and styles are script objects: the window keeps weak GC handles of them
// for the event in which it was registered only. Calling a window function and drawing a
// window's style go through GUIWindowCallbacks, which the scripting side installs (a native
// driver may stand in); without them no window function is called and no background drawn.
// Main thread only.
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GUIContent;

// What the windows need of the script side.
struct GUIWindowCallbacks
{
    // The managed window-delegate call (GUI.CallWindowDelegate): the window function with the
    // window's ID, skin, force-rect flag, size and style.
    void (*callWindowDelegate)(ScriptingObjectPtr function, int windowID, ScriptingObjectPtr skin, bool forceRect, float width,
                               float height, ScriptingObjectPtr style);
    // Draws the native style behind the managed style object (GUIStyle::Draw).
    void (*drawStyle)(GUIState& state, ScriptingObjectPtr style, const Rectf& rect, const GUIContent& content, bool isHover,
                      bool isActive, bool on, bool hasKeyboardFocus);
};
// Installs the callbacks (not owned); null removes them.
void SetGUIWindowCallbacks(const GUIWindowCallbacks* callbacks);
const GUIWindowCallbacks* GetGUIWindowCallbacks();

struct GUIWindow
{
    GUIWindow() = default;
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // Frees the weak handles of the function, skin and style.
    void ReleaseScriptReferences();

    int32_t id = 0;
    BehaviourGUIState controlIDs;     // the window's own control-ID list
    Rectf rect{0, 0, 0, 0};           // in the GUI space of the window's matrix
    int32_t depth = 0;                // sort key; 0 .. n-1 after a sort, -1 for a new window
    UTF16String titleText;
    UTF16String titleTooltip;
    int32_t titleImage = 0;           // texture instance ID
    bool used = false;                // registered since the last layout pass
    bool moved = false;               // the next registration keeps the stored rect
    bool forceRect = false;
    uint32_t function = 0;            // weak GC handles; 0 = none
    uint32_t skin = 0;
    uint32_t style = 0;
    ColorRGBAf color{1, 1, 1, 1};
    ColorRGBAf backgroundColor{1, 1, 1, 1};
    ColorRGBAf contentColor{1, 1, 1, 1};
    Matrix4x4f matrix = Matrix4x4f::identity;
    bool enabled = true;
};

class GUIWindowList
{
public:
    // After every event: each window lets go of its function, skin and style.
    void ReleaseScriptReferences();
    // The window with this ID, or null.
    GUIWindow* Find(int id) const;
    // Orders by depth, ascending, then renumbers the depths 0, 1, 2 ...
    void Sort();

    std::vector<std::unique_ptr<GUIWindow>> windows;   // front first
    int32_t focusedWindow = -1;                        // -1 = none
    bool orderDirty = false;
    GUIWindow* currentWindow = nullptr;                // whose function is running
};

namespace GUIWindows
{
    // Registers the window for this pass and answers its rect (the stored one after a move).
    Rectf DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObjectPtr function, const GUIContent& title,
                   ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect);
    // The window pass: before the scripts that come after the windows and after them.
    // clip: bracket the pass in a clip of its own.
    void BeginWindows(GUIState& state, bool clip);
    void EndWindows(GUIState& state);
    // Inside a window function: lets the mouse drag the window by rect (window-local).
    void DragWindow(GUIState& state, const Rectf& rect);
    // Gives keyboard focus to the window (-1: to no window); only when a window list exists.
    void FocusWindow(GUIState& state, int id);
    void BringWindowToFront(GUIState& state, int id);
    void BringWindowToBack(GUIState& state, int id);
    // (0, 0, 0, 0) for an unknown window.
    Rectf GetWindowRect(GUIState& state, int id);
    void MoveWindow(GUIState& state, int id, const Rectf& rect);
    // Runs the window's function for the current event.
    void CallWindowFunction(GUIWindow& window, GUIState& state);
    // The front-most window containing the event's mouse position; leaves the GUI matrix at the
    // last window tried.
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    // The focused window's control list, or null when no window has focus.
    BehaviourGUIState* GetFocusedWindowState(GUIState& state);
}
