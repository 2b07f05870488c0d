/*
 * Restarts the clip from the screen's current size on every pass; with no screen manager or a zero
 * dimension, the unbounded default returns.
 */
#include "Runtime/IMGUI/StandIn/GUIClip.h"

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIState.h"

void GUIClip::BeginOnGUI(GUIState& state)
{
    const ScreenManager* screen = GetScreenManager();
    if (screen != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0)
        state.clip.visibleRect = Rectf(0.0f, 0.0f, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
    else
        state.clip = GUIClipState();
}

void GUIClip::EndOnGUI(GUIState&)
{
}

void GUIClip::Clear(GUIState&)
{
}
