/*
 * Runs the window pass without any windows: Begin and End only report the current event type to
 * the installed observer.
 */
#include "Runtime/IMGUI/StandIn/GUIWindows.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
    GUIWindows::PassObserver s_PassObserver = nullptr;
    void* s_PassObserverData = nullptr;

    void NotePass(const char* pass, GUIState& state)
    {
        // The type is read at the call, so an event used between Begin and End shows up as used in
        // End.
        if (s_PassObserver != nullptr)
            s_PassObserver(pass, state.GetEvent().type, s_PassObserverData);
    }
}

void GUIWindows::BeginWindows(GUIState& state, bool)
{
    NotePass("Begin", state);
}

void GUIWindows::EndWindows(GUIState& state)
{
    NotePass("End", state);
}

void GUIWindows::FocusWindow(GUIState&, int)
{
}

BehaviourGUIState* GUIWindows::GetFocusedWindowState(GUIState&)
{
    return nullptr;
}

void GUIWindows::SetPassObserver(PassObserver observer, void* userData)
{
    s_PassObserver = observer;
    s_PassObserverData = userData;
}
