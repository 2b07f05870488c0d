#include "Platform/PixelBlitter/PixelBlitter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace PixelBlitter
{
namespace
{
    // Layouts with their own row loops; every other integer layout goes through the mask loops.
    enum Layout
    {
        kLayoutMasks = 0,
        kLayoutRGBA32,
        kLayoutRGB24,
        kLayoutARGB32,
        kLayoutBGRA32,
        kLayoutRGB565,
        kLayoutARGB4444,
        kLayoutRGBA4444,
        kLayoutAlpha8,
        kLayoutCount
    };

    // n-bit channel values to 8 bits and back, rounded: (v * 255 + max / 2) / max and
    // (v * max + 127) / 255.
    struct ChannelTables
    {
        uint8_t expand[9][256];
        uint8_t reduce[9][256];
        ChannelTables()
        {
            for (int bits = 1; bits <= 8; ++bits)
            {
                const unsigned maximum = (1u << bits) - 1;
                for (unsigned v = 0; v < 256; ++v)
                {
                    expand[bits][v] = static_cast<uint8_t>(v <= maximum ? (v * 255 + maximum / 2) / maximum : 255);
                    reduce[bits][v] = static_cast<uint8_t>((v * maximum + 127) / 255);
                }
            }
        }
    };
    const ChannelTables& Tables()
    {
        static const ChannelTables tables;
        return tables;
    }

    struct Channel
    {
        uint32_t mask = 0;
        int shift = 0;
        int bits = 0; // 0: the layout lacks the channel
    };

    struct Channels
    {
        Channel c[4]; // red, green, blue, alpha
        int bytesPerPixel = 0;
    };

    Channels DescribeChannels(const PixelDescriptor& d)
    {
        Channels out;
        const uint32_t masks[4] = {d.redMask, d.greenMask, d.blueMask, d.alphaMask};
        for (int i = 0; i < 4; ++i)
        {
            out.c[i].mask = masks[i];
            out.c[i].shift = masks[i] != 0 ? std::countr_zero(masks[i]) : 0;
            out.c[i].bits = std::popcount(masks[i]);
        }
        out.bytesPerPixel = d.bitsPerPixel / 8;
        return out;
    }

    Layout ClassifyLayout(const PixelDescriptor& d)
    {
        struct Known
        {
            int bits;
            uint32_t r, g, b, a;
            int kind;
            Layout layout;
        };
        static const Known kKnown[] = {
            {32, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u, kDescriptorInteger, kLayoutRGBA32},
            {24, 0xFFu, 0xFF00u, 0xFF0000u, 0u, kDescriptorInteger, kLayoutRGB24},
            {32, 0xFF00u, 0xFF0000u, 0xFF000000u, 0xFFu, kDescriptorInteger, kLayoutARGB32},
            {32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u, kDescriptorInteger, kLayoutBGRA32},
            {16, 0xF800u, 0x07E0u, 0x001Fu, 0u, kDescriptorInteger, kLayoutRGB565},
            {16, 0x0F00u, 0x00F0u, 0x000Fu, 0xF000u, kDescriptorInteger, kLayoutARGB4444},
            {16, 0xF000u, 0x0F00u, 0x00F0u, 0x000Fu, kDescriptorInteger, kLayoutRGBA4444},
            {8, 0u, 0u, 0u, 0xFFu, kDescriptorAlphaOnly, kLayoutAlpha8},
        };
        for (const Known& k : kKnown)
            if (d.bitsPerPixel == k.bits && d.redMask == k.r && d.greenMask == k.g && d.blueMask == k.b && d.alphaMask == k.a && d.kind == k.kind)
                return k.layout;
        return kLayoutMasks;
    }

    inline uint32_t ReadWord(const uint8_t* p, int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint32_t>(p[i]) << (8 * i);
        return v;
    }
    inline void WriteWord(uint8_t* p, int bytes, uint32_t v)
    {
        for (int i = 0; i < bytes; ++i)
            p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    inline uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

    // [SECTION] Unpack: a row of count pixels to 8-bit RGBA.
    typedef void (*UnpackRowFn)(const uint8_t* src, int count, uint8_t* rgba, const Channels& ch);
    typedef void (*PackRowFn)(const uint8_t* rgba, int count, uint8_t* dst, const Channels& ch);

    void UnpackMasks(const uint8_t* src, int count, uint8_t* rgba, const Channels& ch)
    {
        const ChannelTables& t = Tables();
        for (int i = 0; i < count; ++i, src += ch.bytesPerPixel, rgba += 4)
        {
            const uint32_t word = ReadWord(src, ch.bytesPerPixel);
            for (int k = 0; k < 4; ++k)
            {
                const Channel& c = ch.c[k];
                if (c.bits == 0)
                    rgba[k] = 255;
                else if (c.bits <= 8)
                    rgba[k] = t.expand[c.bits][(word & c.mask) >> c.shift];
                else
                    rgba[k] = static_cast<uint8_t>(((word & c.mask) >> c.shift) >> (c.bits - 8));
            }
        }
    }
    void UnpackRGBA32(const uint8_t* src, int count, uint8_t* rgba, const Channels&) { std::memcpy(rgba, src, static_cast<size_t>(count) * 4); }
    void UnpackRGB24(const uint8_t* src, int count, uint8_t* rgba, const Channels&)
    {
        for (int i = 0; i < count; ++i, src += 3, rgba += 4)
        {
            rgba[0] = src[0];
            rgba[1] = src[1];
            rgba[2] = src[2];
            rgba[3] = 255;
        }
    }
    // The four-byte orders as operations on a pixel read as a little-endian 32-bit word (byte k
    // is bits 8k to 8k + 7), one word a pixel, which the vectoriser takes whole; each pixel is
    // read whole before it is written, so a row may be reordered in place.
    inline uint32_t RotateRight8(uint32_t w) { return (w >> 8) | (w << 24); }
    inline uint32_t RotateLeft8(uint32_t w) { return (w << 8) | (w >> 24); }
    inline uint32_t SwapBytes0And2(uint32_t w) { return (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16); }
    template <uint32_t (*Reorder)(uint32_t)>
    void ReorderPixels(const uint8_t* src, int count, uint8_t* dst)
    {
        // Four pixels at a time, read whole before they are written (one 16-byte vector).
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            uint32_t w[4];
            std::memcpy(w, src + static_cast<size_t>(i) * 4, sizeof(w));
            for (uint32_t& word : w)
                word = Reorder(word);
            std::memcpy(dst + static_cast<size_t>(i) * 4, w, sizeof(w));
        }
        for (; i < count; ++i)
        {
            uint32_t w;
            std::memcpy(&w, src + static_cast<size_t>(i) * 4, 4);
            w = Reorder(w);
            std::memcpy(dst + static_cast<size_t>(i) * 4, &w, 4);
        }
    }
    // A R G B to R G B A.
    void UnpackARGB32(const uint8_t* src, int count, uint8_t* rgba, const Channels&) { ReorderPixels<&RotateRight8>(src, count, rgba); }
    // B G R A to R G B A.
    void UnpackBGRA32(const uint8_t* src, int count, uint8_t* rgba, const Channels&) { ReorderPixels<&SwapBytes0And2>(src, count, rgba); }
    void UnpackRGB565(const uint8_t* src, int count, uint8_t* rgba, const Channels&)
    {
        const ChannelTables& t = Tables();
        for (int i = 0; i < count; ++i, src += 2, rgba += 4)
        {
            const unsigned w = Read16(src);
            rgba[0] = t.expand[5][w >> 11];
            rgba[1] = t.expand[6][(w >> 5) & 63];
            rgba[2] = t.expand[5][w & 31];
            rgba[3] = 255;
        }
    }
    void UnpackARGB4444(const uint8_t* src, int count, uint8_t* rgba, const Channels&)
    {
        const uint8_t* e = Tables().expand[4];
        for (int i = 0; i < count; ++i, src += 2, rgba += 4)
        {
            const unsigned w = Read16(src);
            rgba[0] = e[(w >> 8) & 15];
            rgba[1] = e[(w >> 4) & 15];
            rgba[2] = e[w & 15];
            rgba[3] = e[w >> 12];
        }
    }
    void UnpackRGBA4444(const uint8_t* src, int count, uint8_t* rgba, const Channels&)
    {
        const uint8_t* e = Tables().expand[4];
        for (int i = 0; i < count; ++i, src += 2, rgba += 4)
        {
            const unsigned w = Read16(src);
            rgba[0] = e[w >> 12];
            rgba[1] = e[(w >> 8) & 15];
            rgba[2] = e[(w >> 4) & 15];
            rgba[3] = e[w & 15];
        }
    }
    void UnpackAlpha8(const uint8_t* src, int count, uint8_t* rgba, const Channels&)
    {
        for (int i = 0; i < count; ++i, rgba += 4)
        {
            rgba[0] = rgba[1] = rgba[2] = 255;
            rgba[3] = src[i];
        }
    }

    // [SECTION] Pack: 8-bit RGBA to a row of count pixels.
    void PackMasks(const uint8_t* rgba, int count, uint8_t* dst, const Channels& ch)
    {
        const ChannelTables& t = Tables();
        for (int i = 0; i < count; ++i, dst += ch.bytesPerPixel, rgba += 4)
        {
            uint32_t word = 0;
            for (int k = 0; k < 4; ++k)
            {
                const Channel& c = ch.c[k];
                if (c.bits == 0)
                    continue;
                const uint32_t v = c.bits <= 8 ? t.reduce[c.bits][rgba[k]] : (static_cast<uint32_t>(rgba[k]) << (c.bits - 8));
                word |= (v << c.shift) & c.mask;
            }
            WriteWord(dst, ch.bytesPerPixel, word);
        }
    }
    void PackRGBA32(const uint8_t* rgba, int count, uint8_t* dst, const Channels&) { std::memcpy(dst, rgba, static_cast<size_t>(count) * 4); }
    void PackRGB24(const uint8_t* rgba, int count, uint8_t* dst, const Channels&)
    {
        for (int i = 0; i < count; ++i, rgba += 4, dst += 3)
        {
            dst[0] = rgba[0];
            dst[1] = rgba[1];
            dst[2] = rgba[2];
        }
    }
    void PackARGB32(const uint8_t* rgba, int count, uint8_t* dst, const Channels&) { ReorderPixels<&RotateLeft8>(rgba, count, dst); }
    void PackBGRA32(const uint8_t* rgba, int count, uint8_t* dst, const Channels&) { ReorderPixels<&SwapBytes0And2>(rgba, count, dst); }
    // x / 255 rounded down, exact for x < 65536 (no division, so the loops vectorise).
    inline unsigned Div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }
    // 8 bits to n bits, rounded: (v * max + 127) / 255.
    inline unsigned Reduce(unsigned v, unsigned maximum) { return Div255(v * maximum + 127); }

    void PackRGB565(const uint8_t* __restrict rgba, int count, uint8_t* __restrict dst, const Channels&)
    {
        for (int i = 0; i < count; ++i)
        {
            const unsigned w = (Reduce(rgba[i * 4 + 0], 31) << 11) | (Reduce(rgba[i * 4 + 1], 63) << 5) | Reduce(rgba[i * 4 + 2], 31);
            const uint16_t word = static_cast<uint16_t>(w);
            std::memcpy(dst + i * 2, &word, 2);
        }
    }
    void PackARGB4444(const uint8_t* __restrict rgba, int count, uint8_t* __restrict dst, const Channels&)
    {
        for (int i = 0; i < count; ++i)
        {
            const unsigned w = (Reduce(rgba[i * 4 + 3], 15) << 12) | (Reduce(rgba[i * 4 + 0], 15) << 8) | (Reduce(rgba[i * 4 + 1], 15) << 4) |
                               Reduce(rgba[i * 4 + 2], 15);
            const uint16_t word = static_cast<uint16_t>(w);
            std::memcpy(dst + i * 2, &word, 2);
        }
    }
    void PackRGBA4444(const uint8_t* __restrict rgba, int count, uint8_t* __restrict dst, const Channels&)
    {
        for (int i = 0; i < count; ++i)
        {
            const unsigned w = (Reduce(rgba[i * 4 + 0], 15) << 12) | (Reduce(rgba[i * 4 + 1], 15) << 8) | (Reduce(rgba[i * 4 + 2], 15) << 4) |
                               Reduce(rgba[i * 4 + 3], 15);
            const uint16_t word = static_cast<uint16_t>(w);
            std::memcpy(dst + i * 2, &word, 2);
        }
    }
    void PackAlpha8(const uint8_t* rgba, int count, uint8_t* dst, const Channels&)
    {
        for (int i = 0; i < count; ++i, rgba += 4)
            dst[i] = rgba[3];
    }

    // The converter tables, by layout.
    const UnpackRowFn kUnpackers[kLayoutCount] = {&UnpackMasks, &UnpackRGBA32, &UnpackRGB24, &UnpackARGB32, &UnpackBGRA32,
                                                  &UnpackRGB565, &UnpackARGB4444, &UnpackRGBA4444, &UnpackAlpha8};
    const PackRowFn kPackers[kLayoutCount] = {&PackMasks, &PackRGBA32, &PackRGB24, &PackARGB32, &PackBGRA32,
                                              &PackRGB565, &PackARGB4444, &PackRGBA4444, &PackAlpha8};

    // One side of a blit: its layout, chosen once.
    struct Side
    {
        Channels channels;
        Layout layout;
        UnpackRowFn unpack;
        PackRowFn pack;
        explicit Side(const PixelDescriptor& d)
            : channels(DescribeChannels(d)), layout(ClassifyLayout(d)), unpack(kUnpackers[layout]), pack(kPackers[layout])
        {
        }
    };

    // Converts rows between two layouts; an RGBA32 side is read or written in place, so
    // conversions from and to RGBA32 take one pass.
    class RowConverter
    {
    public:
        RowConverter(const Side& from, const Side& to, int maxCount) : m_From(from), m_To(to)
        {
            if (from.layout != kLayoutRGBA32 && to.layout != kLayoutRGBA32)
                m_Scratch.resize(static_cast<size_t>(maxCount) * 4);
        }
        void Convert(const uint8_t* src, int count, uint8_t* dst)
        {
            if (m_From.layout == kLayoutRGBA32)
                m_To.pack(src, count, dst, m_To.channels);
            else if (m_To.layout == kLayoutRGBA32)
                m_From.unpack(src, count, dst, m_From.channels);
            else
            {
                m_From.unpack(src, count, m_Scratch.data(), m_From.channels);
                m_To.pack(m_Scratch.data(), count, dst, m_To.channels);
            }
        }

    private:
        const Side& m_From;
        const Side& m_To;
        std::vector<uint8_t> m_Scratch;
    };

    // [SECTION] Scaling positions, 16.16 fixed point.
    struct Walk
    {
        uint32_t start;
        uint32_t step;
    };
    Walk NearestWalk(int src, int dst)
    {
        const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(src) << 16) / static_cast<uint64_t>(dst));
        return {step / 2, step};
    }
    Walk BilinearWalk(int src, int dst)
    {
        if (dst > src && dst > 1)
        {
            // Rounded up so that the last destination pixel lands on the last source pixel.
            const uint64_t span = static_cast<uint64_t>(src - 1) << 16;
            return {0, static_cast<uint32_t>((span + static_cast<uint64_t>(dst - 2)) / static_cast<uint64_t>(dst - 1))};
        }
        const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(src) << 16) / static_cast<uint64_t>(dst));
        const uint32_t half = step / 2;
        return {half > 0x8000u ? half - 0x8000u : 0u, step};
    }
    inline int PixelAt(const Walk& w, int i, int size)
    {
        const uint64_t position = w.start + static_cast<uint64_t>(w.step) * static_cast<uint64_t>(i);
        return static_cast<int>(std::min<uint64_t>(position >> 16, static_cast<uint64_t>(size - 1)));
    }
    inline unsigned WeightAt(const Walk& w, int i)
    {
        const uint64_t position = w.start + static_cast<uint64_t>(w.step) * static_cast<uint64_t>(i);
        return static_cast<unsigned>((position >> 8) & 0xFF);
    }

    void GatherRow(const uint8_t* src, const int* columns, int count, int bytes, uint8_t* out)
    {
        switch (bytes)
        {
        case 4:
            for (int i = 0; i < count; ++i)
                std::memcpy(out + i * 4, src + columns[i] * 4, 4);
            break;
        case 2:
            for (int i = 0; i < count; ++i)
                std::memcpy(out + i * 2, src + columns[i] * 2, 2);
            break;
        case 1:
            for (int i = 0; i < count; ++i)
                out[i] = src[columns[i]];
            break;
        default:
            for (int i = 0; i < count; ++i)
                std::memcpy(out + i * bytes, src + columns[i] * bytes, static_cast<size_t>(bytes));
            break;
        }
    }

    void BlitNearest(const Surface& dst, const Surface& src, const Side& from, const Side& to)
    {
        std::vector<int> columns(static_cast<size_t>(dst.width));
        const Walk wx = NearestWalk(src.width, dst.width), wy = NearestWalk(src.height, dst.height);
        for (int x = 0; x < dst.width; ++x)
            columns[static_cast<size_t>(x)] = PixelAt(wx, x, src.width);
        const bool sameLayout = src.descriptor == dst.descriptor;
        std::vector<uint8_t> gathered(sameLayout ? 0 : static_cast<size_t>(dst.width) * static_cast<size_t>(from.channels.bytesPerPixel));
        RowConverter converter(from, to, dst.width);
        for (int y = 0; y < dst.height; ++y)
        {
            const uint8_t* srcRow = src.data + static_cast<std::ptrdiff_t>(PixelAt(wy, y, src.height)) * src.rowBytes;
            uint8_t* dstRow = dst.data + static_cast<std::ptrdiff_t>(y) * dst.rowBytes;
            if (sameLayout)
                GatherRow(srcRow, columns.data(), dst.width, from.channels.bytesPerPixel, dstRow);
            else
            {
                GatherRow(srcRow, columns.data(), dst.width, from.channels.bytesPerPixel, gathered.data());
                converter.Convert(gathered.data(), dst.width, dstRow);
            }
        }
    }

    // The four-byte layouts whose unpacking is only an order of the bytes: a filter that blends
    // each byte of a pixel on its own gives the same bytes on them in place (the order applied
    // after the filter or before it).
    bool IsByteOrderOfRGBA(Layout layout) { return layout == kLayoutRGBA32 || layout == kLayoutARGB32 || layout == kLayoutBGRA32; }

    // Source rows unpacked to RGBA, the last two kept (consecutive destination rows mostly read
    // the same pair). An RGBA32 source, or one filtered in its own byte order (inPlace), is read
    // in place.
    class RGBARows
    {
    public:
        RGBARows(const Surface& src, const Side& from, bool inPlace = false)
            : m_Src(src), m_From(from), m_InPlace(inPlace || from.layout == kLayoutRGBA32)
        {
            if (!m_InPlace)
                for (auto& row : m_Rows)
                    row.resize(static_cast<size_t>(src.width) * 4);
        }
        const uint8_t* Get(int y)
        {
            const uint8_t* srcRow = m_Src.data + static_cast<std::ptrdiff_t>(y) * m_Src.rowBytes;
            if (m_InPlace)
                return srcRow;
            for (int i = 0; i < 2; ++i)
                if (m_Index[i] == y)
                    return m_Rows[i].data();
            const int slot = m_Next;
            m_Next ^= 1;
            m_Index[slot] = y;
            m_From.unpack(srcRow, m_Src.width, m_Rows[slot].data(), m_From.channels);
            return m_Rows[slot].data();
        }

    private:
        const Surface& m_Src;
        const Side& m_From;
        bool m_InPlace;
        std::array<std::vector<uint8_t>, 2> m_Rows;
        int m_Index[2] = {-1, -1};
        int m_Next = 0;
    };

    struct FilterColumn
    {
        int left, right; // byte offsets of the two source pixels
        unsigned weight; // of the right one, 0..255
    };

    // One destination row of RGBA for columns that advance by a whole number of source pixels with
    // one weight (an integer shrink such as halving): each channel of the two source rows blended
    // horizontally by the weight, then vertically by wt / wb (sum 256), rounded; regular strides
    // the vectoriser can use.
    void FilterRowUniform(const uint8_t* __restrict r0, const uint8_t* __restrict r1, int first, int stride, unsigned wr, int count, unsigned wt,
                          unsigned wb, uint8_t* __restrict out)
    {
        const unsigned wl = 256 - wr;
        r0 += first;
        r1 += first;
        for (int x = 0; x < count; ++x)
            for (int k = 0; k < 4; ++k)
            {
                const unsigned upper = r0[x * stride + k] * wl + r0[x * stride + 4 + k] * wr;
                const unsigned lower = r1[x * stride + k] * wl + r1[x * stride + 4 + k] * wr;
                out[x * 4 + k] = static_cast<uint8_t>((upper * wt + lower * wb + 32768u) >> 16);
            }
    }

    // The horizontal half of a bilinear row for one source row: each channel of the column's two
    // pixels weighted (at most 255 * 256, so 16 bits hold it). The last two rows are kept: when
    // a picture is enlarged or shrunk by less than two, consecutive destination rows share a
    // source row, whose horizontal pass is then made once.
    class HorizontalRows
    {
    public:
        HorizontalRows(RGBARows& rows, const FilterColumn* columns, int count) : m_Rows(rows), m_Columns(columns), m_Count(count)
        {
            for (auto& row : m_Filtered)
                row.resize(static_cast<size_t>(count) * 4);
        }
        // The row y; the row keep, when it is held, stays held.
        const uint16_t* Get(int y, int keep = -1)
        {
            for (int i = 0; i < 2; ++i)
                if (m_Index[i] == y)
                    return m_Filtered[i].data();
            const int slot = m_Index[m_Next] == keep ? m_Next ^ 1 : m_Next;
            m_Next = slot ^ 1;
            m_Index[slot] = y;
            const uint8_t* __restrict row = m_Rows.Get(y);
            uint16_t* __restrict out = m_Filtered[slot].data();
            for (int x = 0; x < m_Count; ++x)
            {
                const FilterColumn c = m_Columns[x];
                const unsigned wr = c.weight, wl = 256 - wr;
                for (int k = 0; k < 4; ++k)
                    out[x * 4 + k] = static_cast<uint16_t>(row[c.left + k] * wl + row[c.right + k] * wr);
            }
            return out;
        }

    private:
        RGBARows& m_Rows;
        const FilterColumn* m_Columns;
        int m_Count;
        std::array<std::vector<uint16_t>, 2> m_Filtered;
        int m_Index[2] = {-1, -1};
        int m_Next = 0;
    };

    // The vertical half: (upper * wt + lower * wb) / 65536, rounded.
    void BlendRows(const uint16_t* __restrict upper, const uint16_t* __restrict lower, int values, unsigned wt, unsigned wb, uint8_t* __restrict out)
    {
        for (int i = 0; i < values; ++i)
            out[i] = static_cast<uint8_t>((upper[i] * wt + lower[i] * wb + 32768u) >> 16);
    }

    void BlitBilinear(const Surface& dst, const Surface& src, const Side& from, const Side& to)
    {
        typedef FilterColumn Column;
        std::vector<Column> columns(static_cast<size_t>(dst.width));
        const Walk wx = BilinearWalk(src.width, dst.width), wy = BilinearWalk(src.height, dst.height);
        for (int x = 0; x < dst.width; ++x)
        {
            const int left = PixelAt(wx, x, src.width);
            columns[static_cast<size_t>(x)] = {left * 4, std::min(left + 1, src.width - 1) * 4, WeightAt(wx, x)};
        }
        // Uniform when every column's right pixel follows its left one, the columns advance by one
        // stride and share one weight.
        bool uniform = dst.width > 1;
        const int stride = dst.width > 1 ? columns[1].left - columns[0].left : 0;
        for (int x = 0; x < dst.width && uniform; ++x)
        {
            const Column& c = columns[static_cast<size_t>(x)];
            uniform = c.right == c.left + 4 && c.weight == columns[0].weight && c.left == columns[0].left + x * stride;
        }
        // Between two surfaces of one such byte order the bytes are filtered as they stand.
        const bool ownOrder = from.layout == to.layout && IsByteOrderOfRGBA(from.layout);
        const bool direct = ownOrder || to.layout == kLayoutRGBA32;
        RGBARows rows(src, from, ownOrder);
        // Rows of other columns filtered horizontally once each (the uniform shrink reads each
        // source row for one destination row only and filters in one pass).
        HorizontalRows horizontal(rows, columns.data(), uniform ? 0 : dst.width);
        std::vector<uint8_t> filtered(direct ? 0 : static_cast<size_t>(dst.width) * 4);
        for (int y = 0; y < dst.height; ++y)
        {
            const int top = PixelAt(wy, y, src.height), bottom = std::min(top + 1, src.height - 1);
            const unsigned wb = WeightAt(wy, y), wt = 256 - wb;
            uint8_t* dstRow = dst.data + static_cast<std::ptrdiff_t>(y) * dst.rowBytes;
            uint8_t* out = direct ? dstRow : filtered.data();
            if (uniform)
            {
                const uint8_t* r0 = rows.Get(top);
                const uint8_t* r1 = rows.Get(bottom);
                FilterRowUniform(r0, r1, columns[0].left, stride, columns[0].weight, dst.width, wt, wb, out);
            }
            else
            {
                const uint16_t* upper = horizontal.Get(top);
                const uint16_t* lower = horizontal.Get(bottom, top);
                BlendRows(upper, lower, dst.width * 4, wt, wb, out);
            }
            if (!direct)
                to.pack(out, dst.width, dstRow, to.channels);
        }
    }

    bool HasWholeBytes(const PixelDescriptor& d) { return d.bitsPerPixel > 0 && d.bitsPerPixel % 8 == 0; }
}

BlitResult Blit(const Surface& dst, const Surface& src, int mode)
{
    if (dst.width <= 0 || dst.height <= 0 || src.width <= 0 || src.height <= 0 || dst.data == nullptr || src.data == nullptr)
        return kBlitNothing;
    const bool sameDescriptor = src.descriptor == dst.descriptor;
    const bool sameSize = src.width == dst.width && src.height == dst.height;
    const bool scale = mode != kBlitCopy && !sameSize;
    if (!HasWholeBytes(src.descriptor) || !HasWholeBytes(dst.descriptor))
        return kBlitRefused;
    if (sameDescriptor && !scale)
    {
        // Rows of the overlapping area are copied unchanged.
        const int width = std::min(src.width, dst.width), height = std::min(src.height, dst.height);
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(src.descriptor.bitsPerPixel / 8);
        for (int y = 0; y < height; ++y)
            std::memmove(dst.data + static_cast<std::ptrdiff_t>(y) * dst.rowBytes, src.data + static_cast<std::ptrdiff_t>(y) * src.rowBytes, rowBytes);
        return kBlitDone;
    }
    if (!src.descriptor.IsConvertible() || !dst.descriptor.IsConvertible())
        return kBlitRefused;
    const Side from(src.descriptor), to(dst.descriptor);
    if (!scale)
    {
        const int width = std::min(src.width, dst.width), height = std::min(src.height, dst.height);
        RowConverter converter(from, to, width);
        for (int y = 0; y < height; ++y)
            converter.Convert(src.data + static_cast<std::ptrdiff_t>(y) * src.rowBytes, width, dst.data + static_cast<std::ptrdiff_t>(y) * dst.rowBytes);
        return kBlitDone;
    }
    if (mode == kBlitNearest)
        BlitNearest(dst, src, from, to);
    else
        BlitBilinear(dst, src, from, to);
    return kBlitDone;
}
}
