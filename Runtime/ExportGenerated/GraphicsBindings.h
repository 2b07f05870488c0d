#pragma once
// The argument record of MirelEngine.Graphics::DrawTexture as the runtime lays it out (the
// managed Internal_DrawTextureArguments, fields in this order; object references are pointers).
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/ScriptingTypes.h"

struct ScriptingDrawTextureArguments
{
    Rectf screenRect;
    MonoObject* texture;
    Rectf sourceRect;
    int leftBorder;
    int rightBorder;
    int topBorder;
    int bottomBorder;
    ColorRGBA32 color;
    MonoObject* material;
};
