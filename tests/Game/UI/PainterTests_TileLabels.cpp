// The painters' tile labels: every code of the label table at both scales and in both label
// sets, with entry 299's items, the catalogue entries, the marked-tile text and no label.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace tile_label_tests
{
using TileLabelTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("TileLabelProbe"); }

// What a code's label is, by scale: a label of the set, an item of entry 299, entry 73 or 74,
// the marked-tile text, or none.
enum Source { kLabel, kItem, kText73, kText74, kMarked, kNone };
struct Row
{
    int code;
    Source high;
    int highN;
    Source low;
    int lowN;
};

std::vector<Row> Table(int phase)
{
    std::vector<Row> rows;
    auto both = [&](std::initializer_list<int> codes, Source s, int n) {
        for (int c : codes)
            rows.push_back({c, s, n, s, n});
    };
    both({-1}, kText74, 0);
    both({0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12}, kLabel, 3);
    both({9}, kLabel, 13);
    both({10, 19}, kLabel, 1);
    both({13}, kLabel, 7);
    both({14}, kLabel, 4);
    both({15}, kLabel, 5);
    both({16}, kLabel, 6);
    both({17}, kLabel, 9);
    both({18}, kLabel, 8);
    both({21}, kLabel, 24);
    both({24}, kLabel, 11);
    both({25}, kLabel, 10);
    both({27, 29, 56, 83}, kText73, 0);
    both({28}, kLabel, 15);
    both({52, 57, 59, 62, 64}, kLabel, 2);
    both({53}, kLabel, 12);
    both({54}, kLabel, 23);
    both({55}, kLabel, 0);
    both({58, 63}, kLabel, 14);
    both({68, 69, 70}, kLabel, 25);
    both({71}, kLabel, 26);
    both({72}, kItem, 0);
    both({73}, kItem, 1);
    rows.push_back({76, kItem, 2, kItem, 4});
    rows.push_back({77, kItem, phase == 0 ? 2 : 0, kItem, 5});
    rows.push_back({74, kNone, 0, kItem, 2});
    rows.push_back({75, kNone, 0, kItem, 3});
    both({78}, kLabel, 17);
    both({84}, kLabel, 18);
    both({85}, kLabel, 19);
    both({86}, kLabel, 20);
    both({87}, kLabel, 21);
    both({89}, kLabel, 22);
    both({93}, kLabel, 16);
    both({-125, -100, -3, -2}, kMarked, 0);
    both({-126, -128, 20, 22, 23, 26, 30, 51, 60, 61, 65, 66, 67, 79, 80, 81, 82, 88, 90, 91, 92, 94, 95, 127}, kNone, 0);
    return rows;
}

TEST_F(TileLabelTest, EveryCodeOfTheTableGivesItsLabelAtBothScalesInBothSets)
{
    for (int alternate : {0, 1})
    {
        const std::vector<std::string> refs = StringArray(CallStatic(Probe(), "References", {&alternate}));
        ASSERT_GE(refs.size(), 31u);
        const int items = std::stoi(refs[30]);
        auto text = [&](Source s, int n) -> std::string {
            switch (s)
            {
            case kLabel: return refs[n];
            case kText73: return refs[27];
            case kText74: return refs[28];
            case kMarked: return refs[29];
            case kItem: return n < items ? refs[31 + n] : "<null>";
            default: return "<null>";
            }
        };
        for (int scale : {1, 2})
            for (int phase : {0, 3})
            {
                const std::vector<Row> rows = Table(phase);
                std::vector<int32_t> codes;
                std::vector<std::string> expected;
                for (const Row& r : rows)
                {
                    codes.push_back(r.code);
                    expected.push_back(scale == 2 ? text(r.high, r.highN) : text(r.low, r.lowN));
                }
                MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), codes.size());
                for (size_t i = 0; i < codes.size(); ++i)
                    mono_array_set(array, int32_t, i, codes[i]);
                int s = scale, a = alternate, p = phase;
                const std::vector<std::string> actual = StringArray(CallStatic(Probe(), "Labels", {&s, &a, &p, array}));
                ASSERT_EQ(actual.size(), expected.size());
                for (size_t i = 0; i < rows.size(); ++i)
                    EXPECT_EQ(actual[i], expected[i]) << "code " << rows[i].code << " scale " << scale << " set " << alternate << " phase " << phase;
            }
    }
}

TEST_F(TileLabelTest, Label14IsTheSameInBothSetsAndAnItemPastEntry299IsNoLabel)
{
    int first = 0, second = 1;
    EXPECT_EQ(StringArray(CallStatic(Probe(), "References", {&first}))[14], StringArray(CallStatic(Probe(), "References", {&second}))[14]);
    // Entry 299 holds 4 texts, so items 4 and 5 (codes 76 and 77 at scale 1) are no label.
    const std::vector<std::string> refs = StringArray(CallStatic(Probe(), "References", {&first}));
    EXPECT_EQ(refs[30], "4");
    int scale = 1, alternate = 0, phase = 0;
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), 2);
    mono_array_set(array, int32_t, 0, 76);
    mono_array_set(array, int32_t, 1, 77);
    EXPECT_EQ(StringArray(CallStatic(Probe(), "Labels", {&scale, &alternate, &phase, array})), (std::vector<std::string>{"<null>", "<null>"}));
}

// On a start whose variant choice was stored, the choice screen does not run, so no set was
// selected in this run: a labelled tile still has its label, from the stored variant's set
// (option 4: 1 the second set, 0 or no options screen the first).
TEST_F(TileLabelTest, WithoutASetSelectedInThisRunTheStoredVariantsSetLabelsTheTile)
{
    int first = 0, second = 1;
    const std::vector<std::string> refsFirst = StringArray(CallStatic(Probe(), "References", {&first}));
    const std::vector<std::string> refsSecond = StringArray(CallStatic(Probe(), "References", {&second}));
    struct Case
    {
        int stored, code, label;
    };
    // -1: the options screen was never made.
    const Case cases[] = {{1, 3, 3}, {0, 3, 3}, {-1, 3, 3}, {1, 55, 0}, {0, 93, 16}};
    for (int scale : {1, 2})
        for (const Case& c : cases)
        {
            SCOPED_TRACE("scale " + std::to_string(scale) + " stored " + std::to_string(c.stored) + " code " + std::to_string(c.code));
            int s = scale, stored = c.stored, code = c.code;
            EXPECT_EQ(MonoText(CallStatic(Probe(), "Unselected", {&s, &stored, &code})), (c.stored == 1 ? refsSecond : refsFirst)[c.label]);
        }
}

// Outside the map the tile code is -2, which the table labels like the marked tiles.
TEST_F(TileLabelTest, APointOutsideTheMapReadsCodeMinus2)
{
    int alternate = 0;
    const std::string marked = StringArray(CallStatic(Probe(), "References", {&alternate}))[29];
    for (int scale : {1, 2})
    {
        int s = scale;
        EXPECT_EQ(MonoText(CallStatic(Probe(), "Outside", {&s})), marked);
    }
}
}  // namespace tile_label_tests
