#pragma once
// CursorManager: the cursor texture and its hot spot that the player settings name. One
// instance, created zeroed on first use (GetCursorManager) and deleted at engine shutdown
// (CleanupCursorManager). Main thread only.
//
// DrawSoftwareCursor is called at the end of every rendered frame and draws the cursor texture at
// the mouse position (CursorManager_Draw.cpp, part of mirel_engine: it draws through the GUI
// texture drawing of the scene rendering, which stands above this library).
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>

class Object;
class Texture2D;

class CursorManager
{
public:
    // One cursor: kind (always 0 here), texture, hot spot in pixels.
    struct Cursor
    {
        int32_t kind = 0;
        PPtr<Texture2D> texture;
        float hotspotX = 0.0f;
        float hotspotY = 0.0f;
    };

    // With a null texture does nothing; otherwise (0, texture, hot spot) becomes both the
    // default and the current cursor and the cursor counts as set. The texture is a Texture2D;
    // it is taken as an Object because only its instance ID is kept.
    void SetCursor(Object* texture, float hotspotX, float hotspotY);

    const Cursor& GetDefaultCursor() const { return m_DefaultCursor; }
    const Cursor& GetCurrentCursor() const { return m_CurrentCursor; }
    bool IsCursorSet() const { return m_CursorSet; }

    // The software cursor over the rendered frame: the current cursor's texture in the window
    // rectangle (mouse x - hot spot x, mouse y + hot spot y, texture width, -texture height),
    // both corners truncated to whole pixels, in window pixel space (y upwards), tinted 0.5
    // grey (the texture as it is); the device's view, world and projection matrices are kept.
    // Nothing without a cursor texture, an input manager or a graphics device.
    static void DrawSoftwareCursor();

private:
    Cursor m_DefaultCursor;
    Cursor m_CurrentCursor;
    bool m_CursorSet = false;
};

// The instance, created on the first call.
CursorManager& GetCursorManager();
// Deletes the instance (engine shutdown); the next GetCursorManager makes a fresh one.
void CleanupCursorManager();
