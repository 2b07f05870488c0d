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
}

MIREL_INTERNAL_CALL(Graphics, DrawTexture, Graphics_CUSTOM_DrawTexture)
