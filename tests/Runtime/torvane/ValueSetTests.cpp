// Value set operations: lookup by identifier, plain copies, copies matched by identifier, and
// the weighted, linear and additive float blends.
#include "Runtime/torvane/ValueSet.h"
#include "tests/Runtime/torvane/TorvaneTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torvane;
using namespace TorvaneTest;

TEST(ValueSet, FindValueIndex)
{
    Layout layout({{7, 0, kFloatType, 0}, {9, 0, kIntType, 0}, {7, 0, kFloatType, 1}});
    Layout empty({});
    struct Case
    {
        const char* name;
        const ValueArrayConstant* layout;
        uint32_t id;
        int32_t expected;
    };
    const Case cases[] = {
        {"null layout", nullptr, 7, -1},
        {"empty layout", &empty.layout, 7, -1},
        {"two equal ids: the first", &layout.layout, 7, 0},
        {"second entry", &layout.layout, 9, 1},
        {"absent", &layout.layout, 8, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, FindValueIndex(c.layout, c.id));
    }
}

TEST(ValueSet, FindValueIndexFindsTheFirstEntryOfEveryLengthAndPosition)
{
    // Against the plain search, entry by entry: layouts of every length up to 37 (so that the
    // four-at-a-time part and the rest both hold matches), identifiers from a small range (so
    // that many repeat), each identifier of the range and one no entry has.
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (uint32_t length = 0; length <= 37; ++length)
    {
        SCOPED_TRACE(length);
        std::vector<ValueConstant> entries(length);
        for (ValueConstant& entry : entries)
            entry = {next() % 11, next(), next() % 7, next() % 5};
        ValueArrayConstant layout;
        layout.m_Count = length;
        layout.m_ValueArray.Set(length != 0 ? entries.data() : nullptr);
        for (uint32_t id = 0; id <= 11; ++id)
        {
            int32_t expected = -1;
            for (uint32_t i = 0; i < length && expected < 0; ++i)
                if (entries[i].m_ID == id)
                    expected = static_cast<int32_t>(i);
            EXPECT_EQ(expected, FindValueIndex(&layout, id)) << "identifier " << id;
        }
    }
}

TEST(ValueSet, CopyValueSetCopiesTheSmallerCountOfEachType)
{
    CountingAllocator allocator;
    Layout three({{1, 0, kFloatType, 0}, {2, 0, kFloatType, 1}, {3, 0, kFloatType, 2}, {4, 0, kBoolType, 0}, {5, 0, kVectorType, 0}});
    Layout two({{1, 0, kFloatType, 0}, {2, 0, kFloatType, 1}, {4, 0, kBoolType, 0}, {6, 0, kIntType, 0}});
    Values source(&three.layout, allocator), destination(&two.layout, allocator);
    for (uint32_t i = 0; i < 3; ++i)
        source.Float(i) = 1.0f + static_cast<float>(i);
    source->m_BoolValues[0] = 1;
    source->m_VectorValues[0] = {1, 2, 3, 4};
    destination->m_IntValues[0] = 42;
    CopyValueSet(*source, *destination);
    EXPECT_EQ(1.0f, destination.Float(0));
    EXPECT_EQ(2.0f, destination.Float(1));
    EXPECT_EQ(1, destination->m_BoolValues[0]);
    EXPECT_EQ(42, destination->m_IntValues[0]);   // the source has no integers
    // And back: the third float of the larger set is left.
    source.Float(2) = 9.0f;
    destination.Float(0) = 5.0f;
    CopyValueSet(*destination, *source);
    EXPECT_EQ(5.0f, source.Float(0));
    EXPECT_EQ(9.0f, source.Float(2));
}

TEST(ValueSet, CopyValuesByIdMatchesIdentifierAndType)
{
    CountingAllocator allocator;
    // Source: a float (id 1), a float (id 2, an integer in the destination), a vector (id 3),
    // a boolean (id 4), an entry without storage (id 5), a float the destination lacks (id 6).
    Layout from({{1, 0, kFloatType, 0}, {2, 0, kFloatType, 1}, {3, 0, kVectorType, 0}, {4, 0, kBoolType, 0}, {5, 0, 2, 0}, {6, 0, kFloatType, 2}});
    Layout to({{4, 0, kBoolType, 0}, {2, 0, kIntType, 0}, {1, 0, kFloatType, 0}, {3, 0, kVectorType, 0}, {5, 0, 2, 0}});
    Values source(&from.layout, allocator), destination(&to.layout, allocator);
    source.Float(0) = 1.5f;
    source.Float(1) = 2.5f;
    source.Float(2) = 6.5f;
    source->m_VectorValues[0] = {1, 2, 3, 4};
    source->m_BoolValues[0] = 1;
    destination->m_IntValues[0] = 77;

    struct Case
    {
        const char* name;
        std::vector<uint32_t> list;   // empty: every entry
        std::vector<float> marks;
        bool floatCopied, vectorCopied, boolCopied;
    };
    const Case cases[] = {
        // Marks per destination entry: bool, int (a float in the source: not copied), float,
        // vector, no storage (marked, nothing copied).
        {"every entry", {}, {1, 0, 1, 1, 1}, true, true, true},
        {"listed entries", {0, 1}, {0, 0, 1, 0, 0}, true, false, false},
        {"only the mismatched type", {1}, {0, 0, 0, 0, 0}, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        destination.Float(0) = 0.0f;
        destination->m_VectorValues[0] = {0, 0, 0, 0};
        destination->m_BoolValues[0] = 0;
        std::vector<float> marks(5, 9.0f);
        const uint32_t count = c.list.empty() ? from.layout.m_Count : static_cast<uint32_t>(c.list.size());
        CopyValuesById(&from.layout, *source, c.list.empty() ? nullptr : c.list.data(), count, &to.layout, *destination, marks.data());
        EXPECT_EQ(c.marks, marks);
        EXPECT_EQ(c.floatCopied ? 1.5f : 0.0f, destination.Float(0));
        EXPECT_EQ(c.vectorCopied ? 4.0f : 0.0f, destination->m_VectorValues[0].w);
        EXPECT_EQ(c.boolCopied ? 1 : 0, destination->m_BoolValues[0]);
        EXPECT_EQ(77, destination->m_IntValues[0]);   // a float never lands in an integer
    }
    // A null destination layout does nothing, not even the marks.
    std::vector<float> marks(5, 9.0f);
    CopyValuesById(&from.layout, *source, nullptr, from.layout.m_Count, nullptr, *destination, marks.data());
    EXPECT_EQ(std::vector<float>(5, 9.0f), marks);
}

TEST(ValueSet, BlendFloatValuesWeightedTakesTheDefaultForMissingValues)
{
    CountingAllocator allocator;
    // The blended layout: an integer (untouched), float id 10 (slot 0), float id 11 (slot 1).
    Layout layout({{12, 0, kIntType, 0}, {10, 0, kFloatType, 0}, {11, 0, kFloatType, 1}});
    Layout first({{11, 0, kFloatType, 0}});                          // lacks id 10
    Layout second({{10, 0, kFloatType, 1}, {11, 0, kFloatType, 0}});  // other slots than the layout's
    Values defaults(&layout.layout, allocator), destination(&layout.layout, allocator);
    Values a(&first.layout, allocator), b(&second.layout, allocator);
    defaults.Float(0) = 2.0f;
    defaults.Float(1) = 100.0f;
    a.Float(0) = 8.0f;
    b.Float(1) = 4.0f;
    b.Float(0) = 16.0f;
    destination->m_IntValues[0] = 5;

    struct Case
    {
        const char* name;
        std::vector<const ValueArrayConstant*> layouts;
        std::vector<float> weights;
        float id10, id11, sum;
    };
    const Case cases[] = {
        {"0.25 lacking, 0.75 holding 4", {&first.layout, &second.layout}, {0.25f, 0.75f}, 3.5f, 0.25f * 8 + 0.75f * 16, 1.0f},
        {"a null source layout: the defaults", {nullptr, &second.layout}, {0.5f, 0.5f}, 3.0f, 58.0f, 1.0f},
        {"no sources", {}, {}, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ValueSet* sets[] = {a.set, b.set};
        float sums[3] = {9, 9, 9};
        BlendFloatValuesWeighted(c.layouts.data(), sets, c.weights.data(), static_cast<uint32_t>(c.layouts.size()), layout.layout, *defaults,
                                 *destination, sums);
        EXPECT_FLOAT_EQ(c.id10, destination.Float(0));
        EXPECT_FLOAT_EQ(c.id11, destination.Float(1));
        EXPECT_EQ(0.0f, sums[0]);
        EXPECT_FLOAT_EQ(c.sum, sums[1]);
        EXPECT_FLOAT_EQ(c.sum, sums[2]);
        EXPECT_EQ(5, destination->m_IntValues[0]);
    }
}

TEST(ValueSet, LerpAndAddFloatValues)
{
    CountingAllocator allocator;
    Layout layout({{1, 0, kFloatType, 0}, {2, 0, kIntType, 0}, {3, 0, kFloatType, 1}, {4, 0, kFloatType, 2}});
    Values destination(&layout.layout, allocator), source(&layout.layout, allocator);
    const uint8_t mask[] = {1, 1, 0, 1};                 // the float of entry 2 stays
    const float entryWeights[] = {0.5f, 1.0f, 1.0f, 0.0f};
    struct Case
    {
        const char* name;
        bool add;
        float weight;
        const float* entryWeights;
        const uint8_t* mask;
        float expected[3];
    };
    // Destination 10, 20, 30; source 2, 4, 6.
    const Case cases[] = {
        {"lerp weight 1 copies", false, 1.0f, nullptr, nullptr, {2, 4, 6}},
        {"lerp weight 0 changes nothing", false, 0.0f, nullptr, nullptr, {10, 20, 30}},
        {"lerp half", false, 0.5f, nullptr, nullptr, {6, 12, 18}},
        {"lerp masked", false, 1.0f, nullptr, mask, {2, 20, 6}},
        {"lerp entry weights", false, 1.0f, entryWeights, nullptr, {6, 4, 30}},
        {"add", true, 0.5f, nullptr, nullptr, {11, 22, 33}},
        {"add masked with entry weights", true, 2.0f, entryWeights, mask, {12, 20, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < 3; ++i)
        {
            destination.Float(i) = 10.0f * static_cast<float>(i + 1);
            source.Float(i) = 2.0f * static_cast<float>(i + 1);
        }
        destination->m_IntValues[0] = 3;
        source->m_IntValues[0] = 8;
        if (c.add)
            AddFloatValues(layout.layout, *destination, *source, c.weight, c.entryWeights, c.mask);
        else
            LerpFloatValues(layout.layout, *destination, *source, c.weight, c.entryWeights, c.mask);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(c.expected[i], destination.Float(i)) << "float " << i;
        EXPECT_EQ(3, destination->m_IntValues[0]);   // only floats are blended
    }
}

TEST(ValueSet, SlotsOutsideTheSetAreSkipped)
{
    CountingAllocator allocator;
    // A layout whose second float names slot 5 of a set with two floats.
    Layout layout({{1, 0, kFloatType, 0}, {2, 0, kFloatType, 5}});
    Values destination(&layout.layout, allocator), source(&layout.layout, allocator);
    source.Float(0) = 1.0f;
    LerpFloatValues(layout.layout, *destination, *source, 1.0f, nullptr, nullptr);
    AddFloatValues(layout.layout, *destination, *source, 1.0f, nullptr, nullptr);
    float marks[2] = {};
    CopyValuesById(&layout.layout, *source, nullptr, 2, &layout.layout, *destination, marks);
    EXPECT_EQ(1.0f, destination.Float(0));
    EXPECT_EQ(1.0f, marks[0]);
    EXPECT_EQ(0.0f, marks[1]);
}
