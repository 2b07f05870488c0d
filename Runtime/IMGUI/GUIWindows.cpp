/*
 * Records script windows and runs their functions. DoWindow only stores a window and the current
 * GUI state; its function runs later, from BeginWindows for input events (at most one window) and
 * from EndWindows for layout and repaint (the whole list). The list is kept front to back, index 0
 * in front, so hit tests walk it upwards and painting walks it downwards. Script objects sit
 * behind weak handles that DoWindow renews and EndWindows releases except on layout; a window
 * without a live function is skipped. Layout also drops windows not registered again.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>

namespace
{
    const GUIWindowCallbacks* s_Callbacks = nullptr;

    // Where a window drag started (the mouse relative to the window's corner, screen space) and
    // the dragged window's size; one drag at a time.
    struct DragState
    {
        Vector2f startOffset{0, 0};
        Vector2f size{0, 0};
    };
    DragState s_Drag;

    // Weak, so a window does not keep its delegate, skin or style alive, and Target can answer
    // null later although a handle was made. 0 stands for no handle.
    uint32_t NewWeakHandle(ScriptingObjectPtr object)
    {
        return object != nullptr ? ScriptingGCHandleNewWeak(object) : 0;
    }
    void FreeHandle(uint32_t& handle)
    {
        if (handle != 0)
            ScriptingGCHandleFree(handle);
        // Zeroed so that a second release does nothing: DoWindow, EndWindows and the destructor
        // may each release the same record.
        handle = 0;
    }
    ScriptingObjectPtr Target(uint32_t handle)
    {
        return handle != 0 ? ScriptingGCHandleGetTarget(handle) : nullptr;
    }

    // The GUI state a window pass saves and puts back.
    struct SavedGUIState
    {
        explicit SavedGUIState(const GUIState& state)
            : matrix(state.clip.matrix), color(state.color), backgroundColor(state.backgroundColor),
              contentColor(state.contentColor), enabled(state.enabled)
        {
        }
        void Restore(GUIState& state) const
        {
            GUIClip::SetMatrix(state, matrix);
            state.color = color;
            state.backgroundColor = backgroundColor;
            state.contentColor = contentColor;
            state.enabled = enabled;
        }
        Matrix4x4f matrix;
        ColorRGBAf color, backgroundColor, contentColor;
        int32_t enabled;
    };

    // The affine part of a matrix applied to a point (no division by w).
    Vector2f AffinePoint(const Matrix4x4f& m, const Vector2f& p)
    {
        return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3), m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
    }

    bool HasFunction(const GUIWindow& window)
    {
        return Target(window.function) != nullptr;
    }
    // The focused window; -1 is no window, whatever IDs the scripts use.
    GUIWindow* FocusedWindow(const GUIWindowList& list)
    {
        return list.focusedWindow != -1 ? list.Find(list.focusedWindow) : nullptr;
    }

    void CallIfItHasAFunction(GUIWindow* window, GUIState& state)
    {
        if (window != nullptr && HasFunction(*window))
            GUIWindows::CallWindowFunction(*window, state);
    }
}

void SetGUIWindowCallbacks(const GUIWindowCallbacks* callbacks)
{
    s_Callbacks = callbacks;
}

const GUIWindowCallbacks* GetGUIWindowCallbacks()
{
    return s_Callbacks;
}

// ---- Records --------------------------------------------------------------------------------

GUIWindow::~GUIWindow()
{
    ReleaseScriptReferences();
}

void GUIWindow::ReleaseScriptReferences()
{
    FreeHandle(function);
    FreeHandle(skin);
    FreeHandle(style);
}

void GUIWindowList::ReleaseScriptReferences()
{
    for (const std::unique_ptr<GUIWindow>& window : windows)
        window->ReleaseScriptReferences();
}

// The list owns its records through unique_ptr, so the returned pointer survives a sort or an
// append and ends only when the window is erased.
GUIWindow* GUIWindowList::Find(int id) const
{
    for (const std::unique_ptr<GUIWindow>& window : windows)
        if (window->id == id)
            return window.get();
    return nullptr;
}

// Lower depth is nearer the front, and renumbering from 0 leaves -1 free for the next window put
// in front. Depths 0, 1, 2 with the third set to -1 sort to -1, 0, 1 and become 0, 1, 2. The
// stable sort keeps windows of equal depth, such as several new ones at -1, in the order they were
// added.
void GUIWindowList::Sort()
{
    std::stable_sort(windows.begin(), windows.end(),
                     [](const std::unique_ptr<GUIWindow>& a, const std::unique_ptr<GUIWindow>& b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = static_cast<int32_t>(i);
    orderDirty = false;
}

// ---- Registration ---------------------------------------------------------------------------

Rectf GUIWindows::DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObjectPtr function, const GUIContent& title,
                           ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect)
{
    if (state.windows == nullptr)
        state.windows = std::make_unique<GUIWindowList>();
    GUIWindowList& list = *state.windows;
    GUIWindow* window = list.Find(id);
    if (window == nullptr)
    {
        list.windows.push_back(std::make_unique<GUIWindow>());
        window = list.windows.back().get();
        window->id = id;
        window->depth = -1;
        list.orderDirty = true;
    }
    // A rect set by DragWindow or MoveWindow wins once over the one the script passes. The script
    // learns it from the return value; on the following call the passed rect counts again.
    if (window->moved)
        window->moved = false;
    else
        window->rect = rect;

    window->titleText = title.text;
    window->titleTooltip = title.tooltip;
    window->titleImage = title.image;
    // Released before the new handles are stored, as overwriting a live handle would leak it.
    window->ReleaseScriptReferences();
    window->style = NewWeakHandle(style);
    window->function = NewWeakHandle(function);
    window->skin = NewWeakHandle(skin);

    window->used = true;
    window->enabled = state.enabled != 0;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = GUIClip::GetMatrix(state);
    window->forceRect = forceRect;
    return window->rect;
}

// ---- Calling a window -----------------------------------------------------------------------

void GUIWindows::CallWindowFunction(GUIWindow& window, GUIState& state)
{
    GUIWindowList& list = *state.windows;
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled ? 1 : 0;
    GUIClip::SetMatrix(state, window.matrix);
    GUIWindow* const outerWindow = list.currentWindow;
    list.currentWindow = &window;

    InputEvent& event = state.GetEvent();
    const bool repaint = event.type == InputEvent::kRepaint;
    // Tested under the window's own matrix but before the push below, because window.rect is in
    // the coordinates around the window, not inside it. The style is drawn there for the same
    // reason.
    const bool mouseInside = GUIRectContains(window.rect, event.mousePosition);
    if (repaint && mouseInside)
        state.mouseUsed = 1;

    const int32_t savedFocus = state.focusedWindow;
    const bool isFocused = window.id == list.focusedWindow;
    state.focusedWindow = savedFocus != 0 && isFocused ? 1 : 0;

    ScriptingObjectPtr style = Target(window.style);
    if (style != nullptr && repaint && s_Callbacks != nullptr && s_Callbacks->drawStyle != nullptr)
    {
        GUIContent title;
        title.text = window.titleText;
        title.tooltip = window.titleTooltip;
        title.image = window.titleImage;
        s_Callbacks->drawStyle(state, style, window.rect, title, mouseInside, false, isFocused, false);
    }

    GUIClip::Push(state, window.rect, Vector2f(0, 0), Vector2f(0, 0), false);
    // EndOnGUI clears the current list, so the enclosing one is kept here and set back afterwards.
    // BeginOnGUI also resets the colours to white, so those taken from the record above tint only
    // what drawStyle draws.
    BehaviourGUIState* outerList = state.GetCurrentList();
    state.BeginOnGUI(window.controlIDs);
    state.focusedWindow = isFocused ? 1 : 0;

    if (s_Callbacks != nullptr && s_Callbacks->callWindowDelegate != nullptr)
        s_Callbacks->callWindowDelegate(Target(window.function), window.id, Target(window.skin), window.forceRect,
                                        window.rect.width, window.rect.height, style);

    state.EndOnGUI();
    state.SetCurrentList(outerList);
    GUIClip::Pop(state);
    // Back to the enclosing window (a window pass may run inside a window function).
    if (state.windows != nullptr)
        state.windows->currentWindow = outerWindow;
    state.focusedWindow = savedFocus;
}

// The first hit is the frontmost window, provided the list is sorted. The mouse position is read
// anew after each SetMatrix, and the last matrix tried stays set, so the caller has to restore it,
// as BeginWindows does.
GUIWindow* GUIWindows::FindWindowUnderMouse(GUIState& state)
{
    if (state.windows == nullptr)
        return nullptr;
    for (const std::unique_ptr<GUIWindow>& window : state.windows->windows)
    {
        GUIClip::SetMatrix(state, window->matrix);
        if (GUIRectContains(window->rect, state.GetEvent().mousePosition))
            return window.get();
    }
    return nullptr;
}

// ---- The window pass ------------------------------------------------------------------------

void GUIWindows::BeginWindows(GUIState& state, bool clip)
{
    if (state.windows == nullptr)
        return;
    InputEvent& event = state.GetEvent();
    // The windows paint in EndWindows, over the scripts; nothing here, and nothing changed.
    if (event.type == InputEvent::kRepaint)
        return;

    const SavedGUIState saved(state);
    if (clip)
        GUIClip::BeginOnGUI(state);
    GUIWindowList& list = *state.windows;
    if (list.orderDirty)
        list.Sort();

    GUIWindow* target = nullptr;
    const bool hotControl = state.GetIDState().hotControl != 0;
    switch (event.type)
    {
        case InputEvent::kMouseDown:
        case InputEvent::kScrollWheel:
            // Cleared first, so a press or scroll that hits no window takes the focus from all of
            // them.
            list.focusedWindow = -1;
            target = FindWindowUnderMouse(state);
            if (target != nullptr)
            {
                target->depth = -1;
                list.focusedWindow = target->id;
                list.Sort();
            }
            break;
        case InputEvent::kMouseUp:
        case InputEvent::kMouseMove:
        case InputEvent::kMouseDrag:
            // While a control is hot the focused window keeps the mouse events, so a drag goes on
            // when the mouse leaves the window.
            target = hotControl ? FocusedWindow(list) : FindWindowUnderMouse(state);
            break;
        case InputEvent::kLayout:
            // First half of a sweep: DoWindow marks the windows the scripts still ask for, and
            // EndWindows erases the rest.
            for (const std::unique_ptr<GUIWindow>& window : list.windows)
                window->used = false;
            break;
        case 9:
        case 10:
        case 15:
            target = FindWindowUnderMouse(state);
            break;
        default:   // key events, ignored and used events and every later type
            target = FocusedWindow(list);
            break;
    }
    CallIfItHasAFunction(target, state);

    saved.Restore(state);
    if (clip)
        GUIClip::EndOnGUI(state);
}

void GUIWindows::EndWindows(GUIState& state)
{
    if (state.windows == nullptr)
        return;
    const SavedGUIState saved(state);
    GUIWindowList& list = *state.windows;
    // Read once up front, since a window function may turn the event into a used one, and the end
    // of this method must still see the type that came in.
    const int type = state.GetEvent().type;
    if (type == InputEvent::kRepaint)
    {
        // Back to front, so nearer windows paint over farther ones. Windows registered meanwhile
        // are appended behind the counter and stay out of this pass.
        for (size_t i = list.windows.size(); i-- > 0;)
            CallIfItHasAFunction(list.windows[i].get(), state);
    }
    else if (type == InputEvent::kLayout)
    {
        // Counting down, so an erase shifts only entries already visited.
        for (size_t i = list.windows.size(); i-- > 0;)
        {
            // The window whose function runs (a pass inside a window function) stays.
            if (!list.windows[i]->used && list.windows[i].get() != list.currentWindow)
            {
                list.windows.erase(list.windows.begin() + static_cast<std::ptrdiff_t>(i));
                list.orderDirty = true;
            }
        }
        if (FocusedWindow(list) == nullptr)
            list.focusedWindow = -1;
        if (list.orderDirty)
            list.Sort();
        // Indexed: a window function may register windows (appended at the end).
        for (size_t i = 0; i < list.windows.size(); ++i)
            CallIfItHasAFunction(list.windows[i].get(), state);
    }

    saved.Restore(state);
    // Handles made during layout live on so that BeginWindows can call the functions for the next
    // event. After other events they go, and a window has no function until DoWindow registers it
    // again.
    if (type != InputEvent::kLayout && state.windows != nullptr)
        state.windows->ReleaseScriptReferences();
}

// ---- Operations of the scripts --------------------------------------------------------------

void GUIWindows::DragWindow(GUIState& state, const Rectf& rect)
{
    if (state.windows == nullptr || state.windows->currentWindow == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    const int id = state.GetControlID(0, kFocusPassive);
    InputEvent& event = state.GetEvent();
    const int type = state.GetEventTypeForControl(event, id);
    GUIWindow& window = *state.windows->currentWindow;
    const Matrix4x4f& matrix = window.matrix;
    // The absolute position is used because event.mousePosition is measured inside the window's
    // clip, which moves with the drag.
    const Vector2f absolute = state.clip.absoluteMousePosition;
    GUIIDState& ids = state.GetIDState();
    switch (type)
    {
        case InputEvent::kMouseDown:
            if (GUIRectContains(rect, event.mousePosition))
            {
                ids.hotControl = id;
                event.type = InputEvent::kUsed;
                // The corner goes through the matrix to be comparable with the absolute mouse.
                // Under an identity matrix, a window at (100, 50) and the mouse at (130, 60) give
                // the offset (30, 10).
                const Vector2f corner = AffinePoint(matrix, Vector2f(window.rect.x, window.rect.y));
                s_Drag.startOffset = Vector2f(absolute.x - corner.x, absolute.y - corner.y);
                s_Drag.size = Vector2f(window.rect.width, window.rect.height);
            }
            break;
        case InputEvent::kMouseDrag:
            if (ids.hotControl == id)
            {
                Matrix4x4f inverse;
                if (!InvertMatrix4x4Full(matrix.GetPtr(), inverse.GetPtr()))
                    inverse = Matrix4x4f::identity;
                // Maps the wanted corner back into the space of window.rect. Continuing the
                // example, the mouse at (150, 80) puts the window at (120, 70).
                const Vector2f position = AffinePoint(inverse, Vector2f(absolute.x - s_Drag.startOffset.x, absolute.y - s_Drag.startOffset.y));
                window.rect = Rectf(position.x, position.y, s_Drag.size.x, s_Drag.size.y);
                window.moved = true;
                event.type = InputEvent::kUsed;
            }
            break;
        case InputEvent::kMouseUp:
            if (ids.hotControl == id)
            {
                ids.hotControl = 0;
                event.type = InputEvent::kUsed;
            }
            break;
        default:
            break;
    }
}

// The ID is not checked; if no window has it, the next layout pass sets the focus to -1. The
// window order stays as it is.
void GUIWindows::FocusWindow(GUIState& state, int id)
{
    if (state.windows != nullptr)
        state.windows->focusedWindow = id;
}

void GUIWindows::BringWindowToFront(GUIState& state, int id)
{
    if (state.windows == nullptr)
        return;
    GUIWindow* window = state.windows->Find(id);
    if (window == nullptr)
        return;
    // Starting at 0 makes the new depth at most -1. Two calls for different windows before a sort
    // give -1 and then -2, leaving the later one in front; the order changes only at the next
    // Sort.
    int32_t smallest = 0;
    for (const std::unique_ptr<GUIWindow>& other : state.windows->windows)
        smallest = std::min(smallest, other->depth);
    window->depth = smallest - 1;
    state.windows->orderDirty = true;
}

void GUIWindows::BringWindowToBack(GUIState& state, int id)
{
    if (state.windows == nullptr)
        return;
    GUIWindow* window = state.windows->Find(id);
    if (window == nullptr)
        return;
    // The mirror case: among depths 0, 1, 2 the window gets 3, and the next Sort numbers it 2.
    int32_t largest = 0;
    for (const std::unique_ptr<GUIWindow>& other : state.windows->windows)
        largest = std::max(largest, other->depth);
    window->depth = largest + 1;
    state.windows->orderDirty = true;
}

Rectf GUIWindows::GetWindowRect(GUIState& state, int id)
{
    GUIWindow* window = state.windows != nullptr ? state.windows->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0, 0, 0, 0);
}

void GUIWindows::MoveWindow(GUIState& state, int id, const Rectf& rect)
{
    GUIWindow* window = state.windows != nullptr ? state.windows->Find(id) : nullptr;
    if (window == nullptr)
        return;
    // An equal rect must not set the moved flag, or DoWindow would ignore the next rect the script
    // passes.
    if (window->rect.x != rect.x || window->rect.y != rect.y || window->rect.width != rect.width || window->rect.height != rect.height)
    {
        window->rect = rect;
        window->moved = true;
    }
}

// The result points into the window's record, so it holds only until that window is erased.
BehaviourGUIState* GUIWindows::GetFocusedWindowState(GUIState& state)
{
    if (state.windows == nullptr)
        return nullptr;
    GUIWindow* window = FocusedWindow(*state.windows);
    return window != nullptr ? &window->controlIDs : nullptr;
}
