/*
 * Pins down how a gradient is stored, described, evaluated and baked. Builders make gradients with
 * known or random keys, small wrappers send them through the binary transfer classes, and the
 * expected bytes and colours are worked out independently. Colour and alpha keys share one key
 * array: rgb goes with the times in ctime, alpha with those in atime, and each kind has its own
 * count. Evaluate is compared with worked cases and a scalar reference, and the random bake test
 * then relies on Evaluate for the colour at each merged key time.
 */
#include "Runtime/Math/Gradient/Gradient.h"

#include "Runtime/Serialize/TransferFunctions.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

using TransferTest::Bytes;
using TransferTest::StreamBuilder;

namespace
{
    // A gradient with every byte distinct, so that any field landing in the wrong place shows.
    Gradient MakePatternGradient()
    {
        Gradient g;
        for (int i = 0; i < 8; ++i)
        {
            g.key[i] = ColorRGBA32(uint8_t(0x10 + i), uint8_t(0x20 + i), uint8_t(0x30 + i), uint8_t(0x40 + i));
            g.ctime[i] = uint16_t(0x1100 + i);
            g.atime[i] = uint16_t(0x2200 + i);
        }
        // Different counts make a swap of the two fields visible, and both lie in the range 2 to 8
        // that reading leaves unchanged.
        g.m_NumColorKeys = 5;
        g.m_NumAlphaKeys = 3;
        return g;
    }

    // Entry i of either list lands in the same key[i], so the lists may differ in length, and the
    // alpha inside a colour argument is dropped. Neither list may hold more than 8 entries, the
    // size of the arrays.
    Gradient MakeGradient(std::vector<std::pair<uint16_t, ColorRGBA32>> colours, std::vector<std::pair<uint16_t, uint8_t>> alphas)
    {
        Gradient g;
        // Gives unused slots a known value: with a single alpha entry, key[1].a is 0, and the
        // expected alpha of 5 in the evaluation cases depends on that.
        std::memset(&g, 0, sizeof(g));
        for (size_t i = 0; i < colours.size(); ++i)
        {
            g.ctime[i] = colours[i].first;
            g.key[i].r = colours[i].second.r;
            g.key[i].g = colours[i].second.g;
            g.key[i].b = colours[i].second.b;
        }
        for (size_t i = 0; i < alphas.size(); ++i)
        {
            g.atime[i] = alphas[i].first;
            g.key[i].a = alphas[i].second;
        }
        g.m_NumColorKeys = uint8_t(colours.size());
        g.m_NumAlphaKeys = uint8_t(alphas.size());
        return g;
    }

    // Writes one byte of lead (when lead is set) and then the gradient.
    Bytes WriteGradient(Gradient& g, bool lead)
    {
        dynamic_array<uint8_t> stream;
        MemoryCacheWriter cacher(stream);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(cacher);
        if (lead)
        {
            // One extra byte moves the 16-bit times to odd offsets, so alignment inserted between
            // fields would show.
            uint8_t first = 0xEE;
            transfer.Transfer(first, "lead");
        }
        g.TransferWrite(transfer);
        // Writing is completed before the stream is copied out, and a failed completion fails the
        // calling test.
        EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
        return TransferTest::ToBytes(stream);
    }

    // Returns what EndRead reports, which the caller compares with 68 to see that the padding was
    // consumed too.
    size_t ReadGradient(Gradient& g, const Bytes& bytes)
    {
        const dynamic_array<uint8_t> stream = TransferTest::ToArray(bytes);
        MemoryCacheReader cacher(stream);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(cacher, 0, stream.size());
        g.TransferRead(transfer);
        return transfer.GetCachedReader().EndRead();
    }

    Bytes ExpectedStream(const Gradient& g, bool lead)
    {
        StreamBuilder b;
        if (lead)
            b.U8(0xEE);
        for (int i = 0; i < 8; ++i)
            b.U8(g.key[i].r).U8(g.key[i].g).U8(g.key[i].b).U8(g.key[i].a);
        for (int i = 0; i < 8; ++i)
            b.U16(g.ctime[i]);
        for (int i = 0; i < 8; ++i)
            b.U16(g.atime[i]);
        // Keys take 32 bytes, the times 16 + 16 and the counts 2, which makes 66 and pads to 68.
        // With the lead byte it is 67, which also pads to 68.
        b.U8(g.m_NumColorKeys).U8(g.m_NumAlphaKeys).Pad();
        return b.Get();
    }

    // Straightforward evaluation: float time to 16 bits, clamp, find the span, blend each byte
    // with a floored signed product.
    ColorRGBA32 ReferenceEvaluate(const Gradient& g, float t)
    {
        // White stays when there are fewer than two colour keys; alpha 255 stays only if neither
        // step below runs.
        ColorRGBA32 out(255, 255, 255, 255);
        double time = std::isnan(t) ? 0.0 : std::clamp<double>(t, 0.0, 1.0);
        // NaN is handled apart because converting it to an integer is undefined. Adding 0.5 rounds
        // to nearest: 0.5 becomes 32768, while 1.0 gives 65535.5, which truncates to 65535 and
        // stays in 16 bits.
        const uint32_t T = std::isnan(t) ? 0u : static_cast<uint32_t>(static_cast<float>(time) * 65535.0f + 0.5f);
        // Floor differs from truncation when a channel falls: 255 to 0 at weight 128 gives 255 +
        // floor(-127.5) = 127, where truncation would give 128.
        auto blend = [](int c0, int c1, int w) { return static_cast<uint8_t>(c0 + static_cast<int>(std::floor((c1 - c0) * w / 256.0))); };
        // The weight runs from 0 at t0 to 256 at t1, so the end key is reached exactly. The
        // product fits in 32 bits because t - t0 is at most 65535. For equal times the divisor 1
        // avoids a division by zero, and t - t0 = 0 gives weight 0.
        auto weight = [](uint32_t t, uint32_t t0, uint32_t t1) {
            const uint32_t d = t1 == t0 ? 1 : t1 - t0;
            return static_cast<int>(((t - t0) * 65536u / d) / 256u);
        };
        if (g.m_NumColorKeys >= 2)
        {
            // The used times must ascend, since clamp requires its lower bound not to exceed the
            // upper one. Clamping also guarantees that the loop finds a key at or after tc.
            const uint32_t tc = std::clamp<uint32_t>(T, g.ctime[0], g.ctime[g.m_NumColorKeys - 1]);
            for (int i = 1; i < g.m_NumColorKeys; ++i)
            {
                // The first key at or after tc closes the span, so when tc falls on a time shared
                // by several keys, the earliest of them supplies the colour.
                if (g.ctime[i] < tc)
                    continue;
                const int w = weight(tc, g.ctime[i - 1], g.ctime[i]);
                out.r = blend(g.key[i - 1].r, g.key[i].r, w);
                out.g = blend(g.key[i - 1].g, g.key[i].g, w);
                out.b = blend(g.key[i - 1].b, g.key[i].b, w);
                // Alpha is blended along the colour keys too. It survives only with fewer than two
                // alpha keys; otherwise the next step replaces it.
                out.a = blend(g.key[i - 1].a, g.key[i].a, w);
                break;
            }
        }
        if (g.m_NumAlphaKeys >= 2)
        {
            const uint32_t ta = std::clamp<uint32_t>(T, g.atime[0], g.atime[g.m_NumAlphaKeys - 1]);
            for (int i = 1; i < g.m_NumAlphaKeys; ++i)
            {
                if (g.atime[i] < ta)
                    continue;
                out.a = blend(g.key[i - 1].a, g.key[i].a, weight(ta, g.atime[i - 1], g.atime[i]));
                break;
            }
        }
        return out;
    }

    // A random gradient with ascending key times (ties allowed) and random bytes.
    Gradient RandomGradient(std::mt19937& rng, bool sorted)
    {
        Gradient g;
        // At least two keys of each kind keep both blending steps of the evaluation active.
        std::uniform_int_distribution<int> byte(0, 255), count(2, 8), coarse(0, 6);
        for (int i = 0; i < 8; ++i)
            g.key[i] = ColorRGBA32(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)));
        auto times = [&](uint16_t* out) {
            // The largest value is 6 * 10880 + 255 = 65535, which just fits in uint16_t.
            for (int i = 0; i < 8; ++i)
                out[i] = uint16_t(coarse(rng) == 0 ? 0 : coarse(rng) * 10880 + byte(rng));   // many repeats
            // All eight times are sorted, not just the used ones, so they ascend whichever count
            // is drawn afterwards.
            if (sorted)
                std::sort(out, out + 8);
        };
        times(g.ctime);
        times(g.atime);
        g.m_NumColorKeys = uint8_t(count(rng));
        g.m_NumAlphaKeys = uint8_t(count(rng));
        return g;
    }
}

TEST(GradientTest, WriteGivesTheExactStreamFromAnyStartPosition)
{
    Gradient g = MakePatternGradient();
    for (bool lead : {false, true})
    {
        SCOPED_TRACE(lead ? "after one byte" : "from a 4-byte boundary");
        const Bytes bytes = WriteGradient(g, lead);
        EXPECT_TRUE(TransferTest::SameBytes(ExpectedStream(g, lead), bytes));
        EXPECT_EQ(68u, bytes.size());
    }
    const Bytes aligned = WriteGradient(g, false);
    // Offsets 66 and 67 are the padding after the two counts and must be written as zero.
    EXPECT_EQ(0, aligned[66]);
    EXPECT_EQ(0, aligned[67]);
}

TEST(GradientTest, ReadRestoresWhatWasWrittenAndRepairsKeyCounts)
{
    // The counts as stored -> the counts after reading, and whether the repair rewrote keys.
    struct Case
    {
        const char* name;
        uint8_t colorKeys, alphaKeys;
        uint8_t expectedColorKeys, expectedAlphaKeys;
    };
    const Case cases[] = {
        {"valid counts", 5, 3, 5, 3},
        {"both counts 0", 0, 0, 2, 2},
        {"one colour key", 1, 4, 2, 4},
        {"one alpha key", 6, 1, 6, 2},
        {"counts above 8 are clamped", 9, 200, 8, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Gradient source = MakePatternGradient();
        source.m_NumColorKeys = c.colorKeys;
        source.m_NumAlphaKeys = c.alphaKeys;
        const Bytes bytes = WriteGradient(source, false);

        Gradient expected = source;
        expected.m_NumColorKeys = c.expectedColorKeys;
        expected.m_NumAlphaKeys = c.expectedAlphaKeys;
        if (c.colorKeys < 2)
        {
            // Key 0 repeated at both ends of the time range gives a constant colour. The whole key
            // is copied, alpha included: with one colour key and four alpha keys, key[1].a goes
            // from 0x41 to 0x40.
            expected.key[1] = source.key[0];
            expected.ctime[0] = 0;
            expected.ctime[1] = 65535;
        }
        if (c.alphaKeys < 2)
        {
            // Only the alpha byte is copied, so the rgb of key 1 stays as it is when the colour
            // keys are valid.
            expected.key[1].a = source.key[0].a;
            expected.atime[0] = 0;
            expected.atime[1] = 65535;
        }

        Gradient read;
        // A fill pattern instead of zeros, so that a field the read leaves unset fails the memcmp.
        std::memset(&read, 0xCD, sizeof(read));
        EXPECT_EQ(68u, ReadGradient(read, bytes));
        EXPECT_EQ(0, std::memcmp(&expected, &read, sizeof(Gradient)));
    }
}

TEST(GradientTest, TypeTreeDescribesTheThirtyFourFields)
{
    Gradient g = MakePatternGradient();
    TypeTree root;
    TypeTreeTransfer transfer(root, 0, nullptr, 0);
    // The Begin and End pair supplies the enclosing root node; TransferTypeTree adds the fields
    // beneath it.
    transfer.BeginTransfer("m_Gradient", "GradientNEW", &g, 0);
    g.TransferTypeTree(transfer);
    transfer.EndTransfer();

    // The root size counts the fields alone, 8 * 4 + 8 * 2 + 8 * 2 + 2 = 66, without the two
    // padding bytes of the stream.
    std::string expected = "m_Gradient GradientNEW 66 0x8000\n";
    for (int i = 0; i < 8; ++i)
        expected += " key" + std::to_string(i) + " ColorRGBA 4 0x1\n  rgba UInt32 4 0x1\n";
    for (int i = 0; i < 8; ++i)
        expected += " ctime" + std::to_string(i) + " UInt16 2 0x1\n";
    for (int i = 0; i < 8; ++i)
        expected += " atime" + std::to_string(i) + " UInt16 2 0x1\n";
    expected += " m_NumColorKeys UInt8 1 0x1\n m_NumAlphaKeys UInt8 1 0x4001\n";
    EXPECT_EQ(expected, TransferTest::Dump(root));
}

TEST(GradientTest, EvaluateBlendsColourAndAlphaSeparately)
{
    const ColorRGBA32 black(0, 0, 0, 0);
    const ColorRGBA32 red(255, 0, 0, 0);
    const Gradient blackToRed = MakeGradient({{0, black}, {65535, red}}, {{0, 255}, {65535, 0}});
    const Gradient singleAlpha = MakeGradient({{0, black}, {65535, red}}, {{0, 10}});
    const Gradient singleColour = MakeGradient({{0, red}}, {{0, 0}, {65535, 200}});
    const Gradient sameTimes = MakeGradient({{30000, black}, {30000, red}}, {{0, 0}, {65535, 255}});
    // Both key colours opaque, but only one alpha key in use.
    Gradient opaqueSingleAlpha = MakeGradient({{0, ColorRGBA32(0, 255, 0, 0)}, {65535, ColorRGBA32(255, 0, 0, 0)}}, {{0, 255}, {65535, 255}});
    // Lowering the count after building keeps 255 in key[1].a, unlike singleAlpha, where that byte
    // is 0.
    opaqueSingleAlpha.m_NumAlphaKeys = 1;
    struct Case
    {
        const char* name;
        const Gradient* gradient;
        float t;
        ColorRGBA32 expected;
    };
    // At 0.5 the weight is 128, so 0 to 255 gives 127, 10 to 0 gives 5 and 0 to 200 gives 100. At
    // 0.9 it is 230, so alpha becomes 255 * 230 / 256, floored to 229.
    const Case cases[] = {
        {"middle: rising red and falling alpha", &blackToRed, 0.5f, ColorRGBA32(127, 0, 0, 127)},
        {"above 1 gives the last key", &blackToRed, 1.5f, ColorRGBA32(255, 0, 0, 0)},
        {"below 0 gives the first key", &blackToRed, -1.0f, ColorRGBA32(0, 0, 0, 255)},
        {"NaN counts as time 0", &blackToRed, std::numeric_limits<float>::quiet_NaN(), ColorRGBA32(0, 0, 0, 255)},
        {"one alpha key leaves the colour step's alpha", &singleAlpha, 0.5f, ColorRGBA32(127, 0, 0, 5)},
        {"opaque keys, one alpha key: the colour blends, alpha stays 255", &opaqueSingleAlpha, 0.5f, ColorRGBA32(127, 127, 0, 255)},
        {"one colour key leaves white, alpha blends", &singleColour, 0.5f, ColorRGBA32(255, 255, 255, 100)},
        {"two keys at one time: weight 0, the first colour", &sameTimes, 0.9f, ColorRGBA32(0, 0, 0, 229)},
        {"before two keys at one time: clamped to them", &sameTimes, 0.1f, ColorRGBA32(0, 0, 0, 24)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ColorRGBA32 out;
        Gradient::Evaluate(out, *c.gradient, c.t);
        EXPECT_EQ(c.expected, out) << int(out.r) << " " << int(out.g) << " " << int(out.b) << " " << int(out.a);
    }
}

TEST(GradientTest, EvaluateMatchesAStraightforwardReference)
{
    std::mt19937 rng(17);
    // The range goes a quarter past either end, so that clamping is covered as well.
    std::uniform_real_distribution<float> time(-0.25f, 1.25f);
    for (int n = 0; n < 300; ++n)
    {
        // Sorted times are required here because ReferenceEvaluate clamps between the first and
        // last used time.
        const Gradient g = RandomGradient(rng, true);
        for (int k = 0; k < 50; ++k)
        {
            const float t = time(rng);
            ColorRGBA32 out;
            Gradient::Evaluate(out, g, t);
            const ColorRGBA32 expected = ReferenceEvaluate(g, t);
            ASSERT_EQ(expected, out) << "gradient " << n << " time " << t;
        }
    }
}

TEST(GradientTest, BakeMergesKeyTimesAndEvaluatesAtEach)
{
    std::mt19937 rng(5);
    for (int n = 0; n < 500; ++n)
    {
        // Unsorted key times with repeats: the table is still ascending and duplicate-free.
        const Gradient g = RandomGradient(rng, n % 2 == 0);
        // Only the used keys take part. The set orders the times and keeps one entry where a
        // colour and an alpha key coincide.
        std::set<uint32_t> times(g.ctime, g.ctime + g.m_NumColorKeys);
        times.insert(g.atime, g.atime + g.m_NumAlphaKeys);

        GradientKeyTable table;
        Gradient::BakeColorKeys(g, table);
        // Stops on a wrong count, since the loop below indexes the table by the number of expected
        // times.
        ASSERT_EQ(int(times.size()), table.count) << "gradient " << n;
        int m = 0;
        for (uint32_t t : times)
        {
            SCOPED_TRACE(m);
            EXPECT_EQ(t, table.times[m]);
            ColorRGBA32 expected;
            // With the rounding used in ReferenceEvaluate, t / 65535 comes back as exactly t, so
            // this is the colour at the key time itself.
            Gradient::Evaluate(expected, g, float(t) / 65535.0f);
            EXPECT_EQ(expected, table.colours[m]);
            if (m > 0)
            {
                const uint32_t span = std::max<uint32_t>(t - table.times[m - 1], 1);
                // A reciprocal scaled by 2^24 for the span that ends at entry m: a span of 65535
                // gives 256 + 1 = 257. Entry 0 has no span before it and is not checked.
                EXPECT_EQ(0x1000000u / span + 1, table.inverseSpans[m]);
            }
            ++m;
        }
    }
}

TEST(GradientTest, BakeOfTypicalKeySets)
{
    const ColorRGBA32 c(1, 2, 3, 4);
    struct Case
    {
        const char* name;
        Gradient gradient;
        std::vector<uint32_t> times;
        std::vector<uint32_t> inverseSpans;   // from entry 1 on
    };
    // Times used by both kinds appear once. In the second case the spans 30000 and 35535 give 560
    // and 473.
    const Case cases[] = {
        {"shared end keys", MakeGradient({{0, c}, {65535, c}}, {{0, 1}, {65535, 2}}), {0, 65535}, {257}},
        {"one inner colour key", MakeGradient({{0, c}, {30000, c}, {65535, c}}, {{0, 1}, {65535, 2}}), {0, 30000, 65535},
         {0x1000000u / 30000 + 1, 0x1000000u / 35535 + 1}},
        {"alpha keys inside", MakeGradient({{0, c}, {65535, c}}, {{100, 1}, {65000, 2}}), {0, 100, 65000, 65535},
         {0x1000000u / 100 + 1, 0x1000000u / 64900 + 1, 0x1000000u / 535 + 1}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        GradientKeyTable table;
        Gradient::BakeColorKeys(k.gradient, table);
        ASSERT_EQ(int(k.times.size()), table.count);
        for (size_t i = 0; i < k.times.size(); ++i)
            EXPECT_EQ(k.times[i], table.times[i]);
        // Shifted by one because the expected list leaves out entry 0.
        for (size_t i = 0; i < k.inverseSpans.size(); ++i)
            EXPECT_EQ(k.inverseSpans[i], table.inverseSpans[i + 1]);
    }
}
