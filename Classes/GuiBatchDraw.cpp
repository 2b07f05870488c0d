#include "Classes/GuiBatchDraw.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/ExportGenerated/GUIBindings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIRotatedTextures.h"

#include <cstddef>

namespace
{
// The live texture of the id, or null (id 0, destroyed, or not a texture): the draw functions
// report a null texture and draw nothing.
Texture* GuiBatchTexture(int32_t textureID)
{
    return textureID != 0 ? dynamic_cast<Texture*>(InstanceIDToObject(textureID)) : nullptr;
}
}

// The managed side has checked that the array holds `count` quads.
extern "C" void _guiDrawTexturesRotated(int32_t textureID, const float* quads, int32_t count)
{
    if (count <= 0 || quads == nullptr)
        return;
    DrawGUITexturesRotated(GetGUIStateForScripts(), GuiBatchTexture(textureID), reinterpret_cast<const GUIRotatedQuad*>(quads),
                           static_cast<size_t>(count));
}

extern "C" void _guiDrawTextures(int32_t textureID, const float* quads, int32_t count)
{
    if (count <= 0 || quads == nullptr)
        return;
    DrawGUITextureRects(reinterpret_cast<const GUITextureRect*>(quads), static_cast<size_t>(count), GuiBatchTexture(textureID));
}
