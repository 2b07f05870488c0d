/*
 * Draws the current cursor's texture at the mouse position across the full window, then restores
 * the device matrices it saved.
 */
#include "Runtime/Misc/CursorManager.h"

#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"

void CursorManager::DrawSoftwareCursor()
{
    const Cursor& cursor = GetCursorManager().GetCurrentCursor();
    Texture2D* texture = cursor.texture;
    InputManager* input = GetInputManagerPtr();
    if (texture == nullptr || input == nullptr || !IsGfxDevicePresent())
        return;
    DeviceMatrices saved;
    SaveDeviceMatrices(saved);
    SetFullWindowViewport();
    const float* mouse = input->GetMousePosition();
    // The casts drop the fraction, so the texture lands on whole pixels: mouse 100.7 with hotspot
    // 4 gives 96.
    const float x = static_cast<float>(static_cast<int>(mouse[0] - cursor.hotspotX));
    const float y = static_cast<float>(static_cast<int>(mouse[1] + cursor.hotspotY));
    // The negative height extends the rectangle downwards from y: mouse 100, hotspot 4 and a
    // 32-pixel texture span 104 to 72.
    const Rectf rect(x, y, static_cast<float>(texture->GetDataWidth()), -static_cast<float>(texture->GetDataHeight()));
    DrawGUITextureSimple(rect, texture, ColorRGBA32(128, 128, 128, 128), nullptr);
    RestoreDeviceMatrices(saved);
}
