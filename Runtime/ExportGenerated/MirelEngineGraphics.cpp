// Internal calls of MirelEngine.Graphics: screen-space texture drawing through DrawGUITexture.
#include "Runtime/ExportGenerated/GraphicsBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"
#include "Runtime/Mono/ScriptingObjects.h"

#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// A null or destroyed texture goes on as null, which DrawGUITexture reports and does not draw; a
// null material selects the default GUI texture material.
void Graphics_CUSTOM_DrawTexture(const ScriptingDrawTextureArguments* arguments)
{
    DrawGUITexture(arguments->screenRect, ScriptingWrapperTo<Texture>(arguments->texture), arguments->sourceRect, arguments->leftBorder,
                   arguments->rightBorder, arguments->topBorder, arguments->bottomBorder, arguments->color,
                   ScriptingWrapperTo<Mirel::Material>(arguments->material));
}

// Eight floats a quad (the screen rect, then the source rect); the managed side has checked
// that the array holds count of them.
void Graphics_CUSTOM_Internal_DrawTextures(MonoObject* texture, MonoArray* quads, int32_t count)
{
    if (count <= 0)
        return;
    const auto* values = static_cast<const float*>(ScriptingArrayElements(quads, sizeof(float)));
    DrawGUITextureRects(reinterpret_cast<const GUITextureRect*>(values), static_cast<size_t>(count), ScriptingWrapperTo<Texture>(texture));
}
}

MIREL_INTERNAL_CALL(Graphics, DrawTexture, Graphics_CUSTOM_DrawTexture)
MIREL_INTERNAL_CALL(Graphics, Internal_DrawTextures, Graphics_CUSTOM_Internal_DrawTextures)
