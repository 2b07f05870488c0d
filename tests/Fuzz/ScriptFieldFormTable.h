#pragma once
// The stored forms of script fields, one per field kind the script field walks transfer, each
// staged in its native type and moved with the same transfer calls as the walks make: scalars
// in place (bytes and booleans aligned), strings, the math values and the script-side records,
// references, rect offsets and GUI styles, and arrays ("vector") of each. A layout is a list of
// form numbers; TransferScriptFieldForms moves one value of each in order.
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Mono/ScriptFieldForms.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <string>
#include <vector>

struct StagedScriptFields
{
    bool flag;
    uint8_t small;
    int32_t number;
    float single;
    double precise;
    std::string text;
    Vector2f v2;
    Vector3f v3;
    ScriptVector4 v4;
    Quaternionf rotation;
    Rectf area;
    Matrix4x4f matrix;
    AABB bounds;
    ColorRGBAf color;
    ScriptColor32 color32;
    ScriptBitField mask;
    ScriptPPtr reference;
    RectOffset offset;
    GUIStyle style;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> flags;
    std::vector<int32_t> numbers;
    std::vector<float> singles;
    std::vector<std::string> texts;
    std::vector<Vector3f> points;
    std::vector<Matrix4x4f> matrices;
    std::vector<ScriptColor32> colors;
    std::vector<ScriptPPtr> references;
    std::vector<RectOffset> offsets;
    std::vector<GUIStyle> styles;
};

constexpr int kScriptFieldFormCount = 30;

template<class TransferFunction>
void TransferScriptFieldForm(TransferFunction& transfer, int form, StagedScriptFields& s)
{
    constexpr uint32_t kField = 0x800;
    switch (form % kScriptFieldFormCount)
    {
    case 0: transfer.TransferWithTypeString(s.flag, "flag", "UInt8", 0x900); transfer.Align(); break;
    case 1: transfer.TransferWithTypeString(s.small, "small", "UInt8", kField); transfer.Align(); break;
    case 2: transfer.Transfer(s.number, "number", kField); break;
    case 3: transfer.Transfer(s.single, "single", kField); break;
    case 4: transfer.Transfer(s.precise, "precise", kField); break;
    case 5: transfer.Transfer(s.text, "text", kField); break;
    case 6: transfer.Transfer(s.v2, "v2", kField); break;
    case 7: transfer.Transfer(s.v3, "v3", kField); break;
    case 8: transfer.Transfer(s.v4, "v4", kField); break;
    case 9: transfer.Transfer(s.rotation, "rotation", kField); break;
    case 10: transfer.Transfer(s.area, "area", kField); break;
    case 11: transfer.Transfer(s.matrix, "matrix", kField); break;
    case 12: transfer.Transfer(s.bounds, "bounds", kField); break;
    case 13: transfer.Transfer(s.color, "color", kField); break;
    case 14: transfer.Transfer(s.color32, "color32", kField); break;
    case 15: transfer.Transfer(s.mask, "mask", kField); break;
    case 16: transfer.TransferPPtr(s.reference.instanceID); break;
    case 17: transfer.Transfer(s.offset, "offset", kField); break;
    case 18: transfer.Transfer(s.style, "style", kField); break;
    case 19: transfer.Transfer(s.bytes, "bytes", kField); transfer.Align(); break;
    case 20:
        transfer.Transfer(s.flags, "flags", 0x900);
        transfer.Align();
        // Managed booleans hold 0 or 1: the walks store what they read so.
        for (uint8_t& value : s.flags)
            value = value != 0 ? 1 : 0;
        break;
    case 21: transfer.Transfer(s.numbers, "numbers", kField); break;
    case 22: transfer.Transfer(s.singles, "singles", kField); break;
    case 23: transfer.Transfer(s.texts, "texts", kField); break;
    case 24: transfer.Transfer(s.points, "points", kField); break;
    case 25: transfer.Transfer(s.matrices, "matrices", kField); break;
    case 26: transfer.Transfer(s.colors, "colors", kField); break;
    case 27: transfer.Transfer(s.references, "references", kField); break;
    case 28: transfer.Transfer(s.offsets, "offsets", kField); break;
    default: transfer.Transfer(s.styles, "styles", kField); break;
    }
}

// One value of each form of the layout, in order; values[i] stages the i-th.
template<class TransferFunction>
void TransferScriptFieldForms(TransferFunction& transfer, const std::vector<uint8_t>& layout, std::vector<StagedScriptFields>& values)
{
    values.resize(layout.size());
    for (size_t i = 0; i < layout.size(); ++i)
        TransferScriptFieldForm(transfer, layout[i], values[i]);
}
