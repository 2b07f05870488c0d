// Fuzz target: what the GUI text editor asks of a style natively: the size and height of its
// content (CalcSize, CalcHeight), the pixel position of a text index (GetCursorPixelPosition)
// and the text index nearest to a pixel (GetCursorStringIndex), for a style whose fields, rect
// and text come from the input, with the GUI tests' static font on a null device.
//
// Input: 16 header bytes (padding left, right, top, bottom; alignment; flags: word wrap, rich
// text, clipping, stretch; image position; fixed width; fixed height; content offset x, y;
// rect x, y, width, height; a point's low byte), then the text as UTF-16 units (low byte first).
//
// Properties: sizes and heights are finite and not negative for a style without negative
// padding; every index the mapping gives lies in 0..length; an index's position maps back to
// an index at the same position.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr size_t kHeaderSize = 16;
    // Indices whose positions are mapped back, at most (the layout is cached: each is a lookup).
    constexpr int kMaxMappedIndices = 96;

    Font* g_Font = nullptr;

    bool Finite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static TestFont* font = new TestFont();
    g_Font = font->Get();
    TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kTimeManagerSlot, time);
    static GfxDeviceNull device;
    SetGfxDevice(&device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    GUIStyle style;
    style.m_Font = g_Font->GetInstanceID();
    style.Padding() = {data[0] % 32, data[1] % 32, data[2] % 32, data[3] % 32};
    style.m_Alignment = data[4] % 9;
    style.m_WordWrap = (data[5] & 1) != 0;
    style.m_RichText = (data[5] & 2) != 0;
    style.m_TextClipping = (data[5] >> 2) & 1;
    style.m_StretchWidth = (data[5] & 8) != 0;
    style.m_ImagePosition = data[6] % 4;
    style.m_FixedWidth = (data[7] & 0x80) ? 0.0f : static_cast<float>(data[7]);
    style.m_FixedHeight = (data[8] & 0x80) ? 0.0f : static_cast<float>(data[8]);
    style.m_ContentOffset = Vector2f(static_cast<int8_t>(data[9]), static_cast<int8_t>(data[10]));
    const Rectf rect(static_cast<int8_t>(data[11]), static_cast<int8_t>(data[12]), data[13] * 2.0f, data[14] * 2.0f);

    std::vector<uint16_t> units;
    for (size_t i = kHeaderSize; i + 1 < size; i += 2)
        units.push_back(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
    GUIContent content;
    content.text = UTF16String(units.data(), static_cast<int>(units.size()));
    const int length = content.text.GetLength();

    const Vector2f measured = style.CalcSize(content);
    MIREL_FUZZ_CHECK(Finite(measured) && measured.x >= 0 && measured.y >= 0, "content size (%g, %g)", measured.x, measured.y);
    const float height = style.CalcHeight(content, rect.width);
    MIREL_FUZZ_CHECK(std::isfinite(height) && height >= 0, "content height %g at width %g", height, rect.width);

    // Points across the rect and around it.
    for (int i = 0; i < 16; ++i)
    {
        const Vector2f point(rect.x - 20 + (rect.width + 40) * (i % 4) / 3.0f + data[15] % 7, rect.y - 10 + (rect.height + 20) * (i / 4) / 3.0f);
        const int index = style.GetCursorStringIndex(rect, content, point);
        MIREL_FUZZ_CHECK(index >= 0 && index <= length, "index %d for (%g, %g) outside 0..%d", index, point.x, point.y, length);
    }
    const int mapped = std::min(length, kMaxMappedIndices);
    for (int i = -1; i <= mapped + 1; ++i)
    {
        const Vector2f position = style.GetCursorPixelPosition(rect, content, i);
        MIREL_FUZZ_CHECK(Finite(position), "index %d at (%g, %g)", i, position.x, position.y);
        const int back = style.GetCursorStringIndex(rect, content, position);
        MIREL_FUZZ_CHECK(back >= 0 && back <= length, "index %d back from index %d outside 0..%d", back, i, length);
        const Vector2f again = style.GetCursorPixelPosition(rect, content, back);
        MIREL_FUZZ_CHECK(again.x == position.x && again.y == position.y, "index %d at (%g, %g) maps back to index %d at (%g, %g)", i, position.x,
                         position.y, back, again.x, again.y);
    }
    TextMeshGenerator2::Flush();
    return 0;
}
