// The glyph texture of a dynamic font: glyphs rendered on demand are packed into the font's own
// one-byte-per-pixel texture. The texture is cut into square cells packed one after the other;
// inside a cell a glyph goes to the free corner nearest the top-left that fits, then slides left
// and up while it can. A full texture is cleared and refilled with what the current frame needs,
// and grows when even that does not fit.
#include "Runtime/Filters/Misc/Font.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Misc/TextFormatChange.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // The font's own faces (Font::RenderGlyph); tests install fakes.
    const uint8_t* RenderWithFontFaces(Font& font, unsigned character, int size, unsigned style, int& width, int& height, int& pitch,
                                       Rectf& vert, float& advance)
    {
        return font.RenderGlyph(static_cast<uint16_t>(character), size, static_cast<int>(style), width, height, pitch, vert, advance);
    }

    Font::GlyphRenderer s_GlyphRenderer = &RenderWithFontFaces;
    Font::TextureRebuildHooks s_RebuildHooks;
    // Rebuild notifications in progress: a text mesh refreshed during a flush may rebuild the
    // texture again, and only the outermost call tells the script.
    int s_RebuildNesting = 0;

    constexpr unsigned kMaxGlyphTextureSize = 4096;
    constexpr int kAlpha8Format = 1;
    constexpr size_t kStackClearBytes = 2000;
    constexpr int kMaxCellMargin = 1024;

    unsigned NextPowerOfTwo(unsigned n)
    {
        n -= 1;
        n |= n >> 16;
        n |= n >> 8;
        n |= n >> 4;
        n |= n >> 2;
        n |= n >> 1;
        return n + 1;
    }

    // The device's texture update path: set, glyphs are written into the texture's pixels and
    // the texture is applied; clear, each glyph is one sub-rectangle upload.
    bool WritesThroughImage() { return gGraphicsCaps.reservedFlag17; }

    Texture2D* ResolveTexture2D(const PPtr<Texture>& reference)
    {
        Texture* texture = reference;
        return texture != nullptr && texture->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(texture) : nullptr;
    }

    void UploadRect(Texture2D& texture, const uint8_t* pixels, int x, int y, int width, int height)
    {
        if (!IsGfxDevicePresent())
            return;
        GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), pixels, width * height, 0, x, y, width, height, kAlpha8Format);
    }

    // One-byte pixels of rows `width` wide into the texture's level-0 image at (x, y).
    void WriteIntoImage(Texture2D& texture, const uint8_t* pixels, int x, int y, int width, int height)
    {
        uint8_t* image = texture.GetImageData();
        const int textureWidth = texture.GetDataWidth();
        if (image == nullptr || x < 0 || y < 0 || x + width > textureWidth || y + height > texture.GetDataHeight())
            return;
        for (int row = 0; row < height; ++row)
            std::memcpy(image + static_cast<size_t>(y + row) * textureWidth + x, pixels + static_cast<size_t>(row) * width, width);
    }

    // A format stack entry of the glyph pass: what the markup gives the next characters.
    struct GlyphFormat
    {
        int size;
        int style;
    };
}

struct Font::RetainedText
{
    std::vector<uint16_t, STLAllocator<uint16_t, kMemFont>> text;
    std::vector<int, STLAllocator<int, kMemFont>> sizes;
    std::vector<int, STLAllocator<int, kMemFont>> styles;
};

void Font::SetGlyphRenderer(GlyphRenderer renderer) { s_GlyphRenderer = renderer; }
Font::GlyphRenderer Font::GetGlyphRenderer() { return s_GlyphRenderer; }
void Font::SetTextureRebuildHooks(const TextureRebuildHooks& hooks) { s_RebuildHooks = hooks; }
const Font::TextureRebuildHooks& Font::GetTextureRebuildHooks() { return s_RebuildHooks; }

bool Font::CacheFontForText(const uint16_t* text, int length, int size, int style, const std::vector<TextFormatChange>& formatChanges)
{
    if (!IsDynamic())
        return true;
    if (ResolveTexture2D(m_Texture) == nullptr && !ResetCachedTexture())
        return false;

    RetainedText retained;
    bool hasRetained = false;
    bool added = false;
    int largestSize = 0;
    const uint16_t* passText = text;
    int passLength = length;

    bool passComplete = false;
    while (!passComplete)
    {
        passComplete = true;
        std::vector<GlyphFormat> stack{{size, style}};
        size_t nextChange = 0;
        for (int i = 0; i < passLength; ++i)
        {
            while (nextChange < formatChanges.size() && i >= formatChanges[nextChange].start)
            {
                const TextFormatChange& change = formatChanges[nextChange++];
                if (change.flags & TextFormatChange::kClosing)
                {
                    if (stack.size() > 1)
                        stack.pop_back();
                }
                else
                {
                    GlyphFormat format = stack.back();
                    if (change.flags & TextFormatChange::kBold)
                        format.style |= kStyleBold;
                    if (change.flags & TextFormatChange::kItalic)
                        format.style |= kStyleItalic;
                    if (change.flags & TextFormatChange::kSize)
                        format.size = change.size;
                    stack.push_back(format);
                }
                i += change.skip;
            }
            if (i >= passLength)
                break;

            int glyphSize = stack.back().size;
            int glyphStyle = stack.back().style;
            if (hasRetained && retained.sizes[i] != -1)
            {
                glyphSize = retained.sizes[i];
                glyphStyle = retained.styles[i];
            }
            if (glyphSize == 0)
                glyphSize = m_FontSize;
            largestSize = std::max(largestSize, glyphSize);

            const uint16_t character = passText[i];
            if (character < 32 || HasCharacterInTexture(character, glyphSize, glyphStyle))
                continue;
            if (AddCharacterToTexture(character, glyphSize, static_cast<unsigned>(glyphStyle)))
            {
                added = true;
                continue;
            }

            // The texture is full: refill it at the same size first, grow it after that.
            if (hasRetained)
                GrowTexture(largestSize);
            else
            {
                BuildRetainedText(text, length, retained);
                hasRetained = true;
                passText = retained.text.data();
                passLength = static_cast<int>(retained.text.size());
            }
            if (!ResetCachedTexture())
                return false;
            passComplete = false;
            break;
        }
    }

    if (added && WritesThroughImage())
        if (Texture2D* texture = ResolveTexture2D(m_Texture))
            texture->Apply(false, false);

    if (hasRetained)
    {
        ++s_RebuildNesting;
        if (s_RebuildHooks.flushTextLayouts != nullptr)
            s_RebuildHooks.flushTextLayouts();
        if (s_RebuildHooks.refreshAllTextMeshes != nullptr)
            s_RebuildHooks.refreshAllTextMeshes();
        --s_RebuildNesting;
        if (s_RebuildNesting == 0 && s_RebuildHooks.invokeRebuildCallback != nullptr)
            s_RebuildHooks.invokeRebuildCallback(*this);
    }
    return true;
}

void Font::BuildRetainedText(const uint16_t* text, int length, RetainedText& out) const
{
    size_t stamped = 0;
    for (const CharacterInfo& record : m_CharacterRects)
        if (record.lastUsedFrame == s_FrameCounter)
            ++stamped;
    out.text.assign(text, text + length);
    out.sizes.assign(length, -1);
    out.styles.assign(length, -1);
    out.text.reserve(length + stamped);
    out.sizes.reserve(length + stamped);
    out.styles.reserve(length + stamped);
    for (const CharacterInfo& record : m_CharacterRects)
    {
        if (record.lastUsedFrame != s_FrameCounter)
            continue;
        out.text.push_back(static_cast<uint16_t>(static_cast<uint32_t>(record.index) + static_cast<uint32_t>(m_AsciiStartOffset)));
        out.sizes.push_back(record.size);
        out.styles.push_back(record.style);
    }
}

bool Font::AddCharacterToTexture(unsigned character, int size, unsigned style)
{
    int width = 0, height = 0, pitch = 0;
    Rectf vert(0, 0, 0, 0);
    float advance = 0;
    const uint8_t* bitmap = nullptr;
    if (s_GlyphRenderer != nullptr)
        bitmap = s_GlyphRenderer(*this, character, size, style | m_DefaultStyle, width, height, pitch, vert, advance);
    if (bitmap == nullptr && width * height != 0)
    {
        width = height = 0;
        advance = 0;
    }
    if (width < 0 || height < 0)
        width = height = 0;

    // Wide glyphs are stored rotated, so that cells stay tall and narrow. The tight image is kept
    // between glyphs (main thread only).
    static std::vector<uint8_t, STLAllocator<uint8_t, kMemFont>> tight;
    const uint8_t* pixels = bitmap;
    bool flipped = false;
    if (width > height)
    {
        tight.resize(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                tight[static_cast<size_t>(width - 1 - column) * height + (height - 1 - row)] = bitmap[static_cast<size_t>(row) * pitch + column];
        std::swap(width, height);
        flipped = true;
        pixels = tight.data();
    }
    else if (bitmap != nullptr && pitch > width && width > 0)
    {
        // (Rows without columns are an empty glyph: nothing to copy.)
        tight.resize(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row)
            std::memcpy(tight.data() + static_cast<size_t>(row) * width, bitmap + static_cast<size_t>(row) * pitch, width);
        pixels = tight.data();
    }

    // Spacing and padding come from the stored font: kept within what a texture can hold, so
    // that no cell size overflows.
    const int padding = std::clamp(m_CharacterPadding, 0, kMaxCellMargin);
    const int spacing = std::clamp(m_CharacterSpacing, 0, kMaxCellMargin);
    vert = Rectf(vert.x - padding, vert.y + padding, vert.width + 2 * padding, vert.height - 2 * padding);
    const int cellWidth = width + spacing + 2 * padding;
    const int cellHeight = height + spacing + 2 * padding;

    int x = 0, y = 0;
    if (!FindPlace(cellWidth, cellHeight, x, y))
        return false;

    const int tx = x + static_cast<int>((m_CellSize * m_CellIndex) % m_TexWidth);
    const int ty = y + static_cast<int>(m_CellSize * ((m_CellSize * m_CellIndex) / m_TexWidth));
    if (pixels != nullptr && width * height != 0)
        WriteGlyphPixels(pixels, tx + padding, ty + padding, width, height);

    const float texWidth = static_cast<float>(m_TexWidth), texHeight = static_cast<float>(m_TexHeight);
    const Rectf uv(tx / texWidth, (ty + height + 2 * padding) / texHeight, (width + 2 * padding) / texWidth, -(height + 2 * padding) / texHeight);
    AddCharacterInfo(uv, vert, advance, character, flipped, size, static_cast<int>(style));
    return true;
}

bool Font::FindPlace(int width, int height, int& x, int& y)
{
    // Larger than a whole cell: it fits no cell of this texture, so the later cells are not
    // tried one by one (a stored font size of 0 leaves cells of one pixel: thousands of them).
    if (width > static_cast<int>(m_CellSize) || height > static_cast<int>(m_CellSize))
        return false;
    // Free positions lie inside the cell: only the far edges need a test.
    const PackOccupancy& occupancy = GetOccupancy();
    const int cell = static_cast<int>(m_CellSize);
    // Empty places and rectangles (glyph cells without spacing or padding) are rare and have no
    // pixels in the bitmap, yet overlap what they lie strictly inside: with any of them the
    // rectangles themselves are tested, one pixel of slide at a time.
    const bool plain = width <= 0 || height <= 0 || m_EmptyRectCount != 0;
    const auto fits = [&](const PackPoint& p) {
        if (plain)
            return IsRectFree(p.x, p.y, width, height);
        return p.x + width <= cell && p.y + height <= cell && occupancy.IsClear(p.x, p.y, width, height);
    };
    for (;;)
    {
        size_t found = m_ScanPosition;
        while (found < m_FreePositions.size() && !fits(m_FreePositions[found]))
            ++found;
        if (found == m_FreePositions.size())
        {
            if (m_ScanPosition != 0)
            {
                m_ScanPosition = 0;
                continue;
            }
            const unsigned cells = (m_TexHeight / m_CellSize) * (m_TexWidth / m_CellSize);
            if (m_CellIndex + 1 >= cells)
                return false;
            ++m_CellIndex;
            ResetPacking();
            continue;
        }

        x = m_FreePositions[found].x;
        y = m_FreePositions[found].y;
        // Slide left one pixel at a time while the place further left is free, then up the same
        // way; a glyph reaches 0 only from a free position at 0. The place at (x, y) is free, so
        // the slide stops just right of (below) the nearest covered pixel in its rows (columns),
        // or at 1.
        if (plain)
        {
            while (x - 1 > 0 && IsRectFree(x - 1, y, width, height))
                --x;
            while (y - 1 > 0 && IsRectFree(x, y - 1, width, height))
                --y;
        }
        else
        {
            if (x > 1)
                x = std::max(1, occupancy.LastCoveredColumnBefore(x, y, height) + 1);
            if (y > 1)
                y = std::max(1, occupancy.LastCoveredRowBefore(x, width, y) + 1);
        }
        m_UsedRects.push_back(PackRect{x, y, width, height});
        m_Occupancy.Mark(x, y, width, height);
        if (width <= 0 || height <= 0)
            ++m_EmptyRectCount;
        // The next search starts after the position taken; a new corner that sorts before that
        // waits for a search that starts over.
        m_FreePositions.erase(m_FreePositions.begin() + static_cast<std::ptrdiff_t>(found));
        m_ScanPosition = found;
        for (const PackPoint corner : {PackPoint{x + width, y}, PackPoint{x, y + height}})
        {
            const auto at = std::lower_bound(m_FreePositions.begin(), m_FreePositions.end(), corner, PackPointLess());
            if (at != m_FreePositions.end() && !PackPointLess()(corner, *at))
                continue;
            const size_t index = static_cast<size_t>(at - m_FreePositions.begin());
            m_FreePositions.insert(at, corner);
            if (index <= m_ScanPosition)
                ++m_ScanPosition;
        }
        return true;
    }
}

void Font::WriteGlyphPixels(const uint8_t* pixels, int x, int y, int width, int height)
{
    Texture2D* texture = ResolveTexture2D(m_Texture);
    if (texture == nullptr)
        return;
    if (WritesThroughImage())
        WriteIntoImage(*texture, pixels, x, y, width, height);
    else
        UploadRect(*texture, pixels, x, y, width, height);
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, unsigned character, bool flipped, int size, int style)
{
    CharacterInfo info;
    info.index = CharacterToIndex(static_cast<uint16_t>(character));
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedFrame = s_FrameCounter;
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    InsertCharacterInfo(info);
}

bool Font::IsRectFree(int x, int y, int width, int height) const
{
    const int cell = static_cast<int>(m_CellSize);
    if (x < 0 || y < 0 || x + width > cell || y + height > cell)
        return false;
    if (width > 0 && height > 0 && m_EmptyRectCount == 0)
        return GetOccupancy().IsClear(x, y, width, height);
    for (const PackRect& r : m_UsedRects)
        if (r.x + r.width > x && r.y + r.height > y && r.x < x + width && r.y < y + height)
            return false;
    return true;
}

const Font::PackOccupancy& Font::GetOccupancy() const
{
    if (m_Occupancy.GetSize() != m_CellSize)
    {
        m_Occupancy.Reset(m_CellSize);
        for (const PackRect& r : m_UsedRects)
            m_Occupancy.Mark(r.x, r.y, r.width, r.height);
    }
    return m_Occupancy;
}

void Font::PackOccupancy::Reset(unsigned size)
{
    m_Size = size;
    m_WordsPerRow = (size + 63) / 64;
    m_Bits.assign(static_cast<size_t>(m_WordsPerRow) * size, 0);
}

namespace
{
    // The bits of columns [first, last] (0-63) of one word.
    uint64_t PackColumnMask(int first, int last)
    {
        const uint64_t upTo = last == 63 ? ~uint64_t(0) : (uint64_t(1) << (last + 1)) - 1;
        return upTo & ~((uint64_t(1) << first) - 1);
    }
}

Font::PackOccupancy::Span::Span(int x, int width)
    : first(x >> 6)
    , last((x + width - 1) >> 6)
{
    const int end = x + width - 1;
    firstMask = PackColumnMask(x & 63, first == last ? end & 63 : 63);
    lastMask = PackColumnMask(first == last ? x & 63 : 0, end & 63);
}

bool Font::PackOccupancy::IsRowClear(const uint64_t* row, const Span& span) const
{
    if (span.first == span.last)
        return (row[span.first] & span.firstMask) == 0;
    if (row[span.first] & span.firstMask || row[span.last] & span.lastMask)
        return false;
    for (int word = span.first + 1; word < span.last; ++word)
        if (row[word] != 0)
            return false;
    return true;
}

void Font::PackOccupancy::Mark(int x, int y, int width, int height)
{
    const int size = static_cast<int>(m_Size);
    const int x0 = std::max(x, 0), x1 = std::min(x + width, size);
    const int y0 = std::max(y, 0), y1 = std::min(y + height, size);
    if (x0 >= x1)
        return;
    const Span span(x0, x1 - x0);
    for (int row = y0; row < y1; ++row)
    {
        uint64_t* words = m_Bits.data() + static_cast<size_t>(row) * m_WordsPerRow;
        words[span.first] |= span.firstMask;
        for (int word = span.first + 1; word < span.last; ++word)
            words[word] = ~uint64_t(0);
        words[span.last] |= span.lastMask;
    }
}

bool Font::PackOccupancy::IsClear(int x, int y, int width, int height) const
{
    // The bottom row first: a place that is not free mostly runs into a glyph below it.
    const Span span(x, width);
    if (!IsRowClear(Row(y + height - 1), span))
        return false;
    for (int row = y; row < y + height - 1; ++row)
        if (!IsRowClear(Row(row), span))
            return false;
    return true;
}

int Font::PackOccupancy::LastCoveredColumnBefore(int x, int y, int height) const
{
    if (x <= 0)
        return -1;
    const int lastWord = (x - 1) >> 6;
    const uint64_t mask = PackColumnMask(0, (x - 1) & 63);
    int last = -1;
    for (int row = y; row < y + height; ++row)
    {
        const uint64_t* words = Row(row);
        // Only a column further right than the best so far matters.
        int word = lastWord;
        uint64_t bits = words[word] & mask;
        while (bits == 0 && --word >= 0 && word * 64 + 63 > last)
            bits = words[word];
        if (bits != 0)
            last = std::max(last, word * 64 + 63 - __builtin_clzll(bits));
    }
    return last;
}

int Font::PackOccupancy::LastCoveredRowBefore(int x, int width, int y) const
{
    const Span span(x, width);
    for (int row = y - 1; row >= 0; --row)
        if (!IsRowClear(Row(row), span))
            return row;
    return -1;
}

void Font::ResetPacking()
{
    m_FreePositions.clear();
    m_UsedRects.clear();
    m_EmptyRectCount = 0;
    m_Occupancy.Reset(m_CellSize);
    m_FreePositions.push_back(PackPoint{0, 0});
    m_ScanPosition = 0;
}

void Font::GrowTexture(int largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_CellSize = std::min(m_TexWidth, std::max(m_CellSize, NextPowerOfTwo(4u * static_cast<unsigned>(std::max(largestSize, 0)))));
}

bool Font::ResetCachedTexture()
{
    m_CharacterRects.clear();
    CacheRects();

    // Grown past the limit: the call fails, and the texture is made anew at the limit like the
    // packing (empty, the packing state reset), so that the glyphs later calls add land inside it.
    // Leaving texture and packing as they were would keep the cells the failed grow widened over
    // a texture that did not grow, and later glyphs would be placed outside it.
    const unsigned limit = std::min(static_cast<unsigned>(std::max(gGraphicsCaps.maxTextureSize, 1)), kMaxGlyphTextureSize);
    const bool tooLarge = m_TexWidth > limit || m_TexHeight > limit;
    if (tooLarge)
    {
        ErrorStringObject("Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. "
                          "Try using less text or a smaller font size.",
                          GetInstanceID());
        m_TexWidth = m_TexHeight = limit;
    }

    Texture2D* texture = ResolveTexture2D(m_Texture);
    if (texture == nullptr)
        return false;
    const bool throughImage = WritesThroughImage();
    if (throughImage)
        texture->SetIsReadable(true);
    else
        texture->SetIsUnreloadable(true);

    const int width = static_cast<int>(m_TexWidth), height = static_cast<int>(m_TexHeight);
    if (texture->GetDataWidth() != width || texture->GetDataHeight() != height || texture->GetTextureFormat() != kAlpha8Format)
    {
        if (!texture->InitTexture(width, height, kAlpha8Format, 0, 1))
            return false;
        texture->UpdateImageData();
    }

    const size_t bytes = static_cast<size_t>(width) * height;
    uint8_t stackBuffer[kStackClearBytes];
    uint8_t* zeros = stackBuffer;
    if (bytes + 15 >= kStackClearBytes)
        zeros = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemFont, bytes, 16));
    std::memset(zeros, 0, bytes);
    if (throughImage)
    {
        WriteIntoImage(*texture, zeros, 0, 0, width, height);
        texture->Apply(false, false);
    }
    else
        UploadRect(*texture, zeros, 0, 0, width, height);
    if (zeros != stackBuffer)
        MIREL_FREE(kMemFont, zeros);

    ResetPacking();
    m_CellIndex = 0;
    m_CellSize = std::min(m_TexWidth, std::max(m_CellSize, NextPowerOfTwo(8u * static_cast<unsigned>(std::max(m_FontSize, 0)))));
    return !tooLarge;
}
