// Fuzz target: the rich-text markup parser, then the layout of the same text with markup on.
// The input is the text as UTF-16 code units (two bytes each, low byte first; an odd last byte
// is dropped). Properties: the records lie in the text and in text order, tags are properly
// nested (or there are none), and the layout gives every character four vertices, every index
// a vertex of a drawn slot, and at most eight submeshes.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/RichText.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"

#include <algorithm>
#include <vector>

namespace
{
    // The layout tests' static font, made once for the run.
    Font* g_Font = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static TestFont* font = new TestFont();
    g_Font = font->Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const int length = static_cast<int>(units.size());

    std::vector<TextFormatChange> changes;
    RichText::Parse(units.data(), length, changes);
    int depth = 0;
    int previousStart = 0;
    for (const TextFormatChange& change : changes)
    {
        MIREL_FUZZ_CHECK(change.start >= previousStart && change.start < length, "record at %d out of order or outside %d units", change.start, length);
        MIREL_FUZZ_CHECK(change.skip >= 0 && change.start + change.skip <= length + 1, "record at %d skips %d of %d units", change.start, change.skip, length);
        MIREL_FUZZ_CHECK(units[change.start] == '<', "record at %d does not start at a '<'", change.start);
        depth += (change.flags & TextFormatChange::kClosing) ? -1 : 1;
        MIREL_FUZZ_CHECK(depth >= 0, "a record closes more than was opened");
        previousStart = change.start;
    }
    MIREL_FUZZ_CHECK(depth == 0, "records left %d tags open", depth);

    // Wrap width, alignment, anchor and pixel rounding from the first byte.
    const uint8_t mode = size > 0 ? data[0] : 0;
    const float wrap = (mode & 1) ? 40.0f : 0.0f;
    const int alignment = (mode >> 1) % 4;
    const int anchor = (mode >> 3) % 10;
    const bool pixelCorrect = (mode & 0x80) != 0;
    const UTF16String text(units.data(), length);
    TextMeshGenerator2& layout = TextMeshGenerator2::Get(text, g_Font, anchor, alignment, wrap, (mode & 0x40) ? 0.0f : 16.0f, 1.0f, true, pixelCorrect);
    const int laidOut = std::min(length, TextMeshGenerator2::kMaxCharacters);
    const TextMeshGeometry& geometry = layout.GetGeometry();
    MIREL_FUZZ_CHECK(geometry.vertices.size() == 4 * static_cast<size_t>(laidOut + 1), "%zu vertices for %d characters", geometry.vertices.size(), laidOut);
    MIREL_FUZZ_CHECK(layout.GetCursorPositions().size() == static_cast<size_t>(laidOut + 1), "%zu cursor positions for %d characters",
                     layout.GetCursorPositions().size(), laidOut);
    MIREL_FUZZ_CHECK(!geometry.submeshIndices.empty() && geometry.submeshIndices.size() <= TextMeshGenerator2::kMaxMaterials, "%zu submeshes",
                     geometry.submeshIndices.size());
    for (const std::vector<uint16_t>& indices : geometry.submeshIndices)
    {
        MIREL_FUZZ_CHECK(indices.size() % 6 == 0, "a submesh of %zu indices", indices.size());
        for (uint16_t index : indices)
            MIREL_FUZZ_CHECK(index < geometry.vertices.size(), "index %u past %zu vertices", index, geometry.vertices.size());
    }
    const int cursor = layout.GetCursorIndex(Rectf(0, 0, 300, 200), Vector2f(mode, mode / 2.0f));
    MIREL_FUZZ_CHECK(cursor >= 0 && cursor <= laidOut, "cursor index %d outside 0..%d", cursor, laidOut);
    layout.GetCursorPosition(Rectf(0, 0, 300, 200), length + 5);
    TextMeshGenerator2::Flush();
    return 0;
}
