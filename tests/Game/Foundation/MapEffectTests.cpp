// Map effects (C#): the effects' base and the controller's loop over it (AnimatedEffect), the
// area objects' flights, falls, rests and bob (AreaObjectRecord), the frames of a sprite
// definition, the placements that spawn sprites and the sprites' own steps (MapEffectProbe).
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
MonoClass* FxProbe() { return ProbeClass("MapEffectProbe"); }

std::string FxText(MonoObject* value)
{
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string FxStr(const char* method, std::vector<void*> arguments = {}) { return FxText(CallStatic(FxProbe(), method, std::move(arguments))); }
void FxCall(const char* method, std::vector<void*> arguments = {}) { CallStatic(FxProbe(), method, std::move(arguments)); }
void FxReset(int seed = 5) { FxCall("Reset", {&seed}); }
void FxDefine(int id, const std::string& flags) { FxCall("Define", {&id, NewString(flags)}); }
void FxPlace(int id, int shortA, int value, int mode, int kind, int extra = 0, const std::string& pairs = "")
{
    FxCall("Place", {&id, &shortA, &value, &mode, &kind, &extra, NewString(pairs)});
}
std::string FxRun(int frames, int leaveAt = 0) { return FxStr("RunPlacements", {&frames, &leaveAt}); }
void FxAddSprite(int id, int layer) { FxCall("AddSprite", {&id, &layer}); }

size_t FxErrors(const LogCapture& log)
{
    size_t n = 0;
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

class MapEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        FxReset();
    }
};
}

// The controller updates and paints every registered effect each frame; an effect finishing in
// its own update leaves the list without making the loop skip the next one; the world's start
// of an effect marks every registered effect ending, whatever its kind.
TEST_F(MapEffectTest, TheControllerRunsEveryRegisteredEffect)
{
    const struct
    {
        const char* name;
        std::vector<int> finishOn;
        int frames;
        std::string expected;
    } cases[] = {
        {"two effects, three frames", {0, 0}, 3, "3/3/in 3/3/in"},
        {"the first finishes in its second update; the second is still run", {2, 0}, 3, "2/1/out 3/3/in"},
        {"both finish in their first update", {1, 1}, 2, "1/0/out 1/0/out"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxReset();
        for (int finishOn : c.finishOn)
            FxCall("AddEffect", {const_cast<int*>(&finishOn)});
        int frames = c.frames;
        EXPECT_EQ(FxStr("RunEffects", {&frames}), c.expected);
    }
    FxReset();
    int never = 0;
    FxCall("AddEffect", {&never});
    FxCall("AddEffect", {&never});
    int none = -1;
    FxCall("StartWorldEffect", {&none});
    EXPECT_EQ(FxStr("DescribeEffects"), "0/0/in ending 0/0/in ending");
}

// The motions of an area object from (20, 20), character 7 standing at (100, 60): heights
// after each frame, then where it rests or when it left the map.
TEST_F(MapEffectTest, AreaObjectsFlyFallRestAndRise)
{
    const struct
    {
        const char* name;
        const char* how;
        int id, x, y;
        std::string expected;
    } cases[] = {
        {"to a character not on the map: rises 17 frames of 3 pixels and leaves", "to", 9, 0, 0,
         "m3 h0 v6 at 20,20: 3 6 9 12 15 18 21 24 27 30 33 36 39 42 45 48 51 | left after 17"},
        {"from a character not on the map: falls from 100, one pixel faster each frame, lands at 0", "from", 9, 40, 50,
         "m4 h100 v0 at 40,50: 100 99 97 94 90 85 79 72 64 55 45 34 22 9 0 | rests at 40,50 after 15"},
        {"from -2: rests at once", "from", -2, 40, 50, "m2 h0 v0 at 40,50: | rests at 40,50 after 0"},
        {"from a character on the map: flies in an arc from it to the spot", "from", 7, 40, 50,
         "m0 h0 v6 at 100,60: 6 11 15 18 20 21 21 20 18 15 11 6 0 | rests at 40,50 after 13"},
        {"to a character on the map: flies to it and leaves", "to", 7, 0, 0,
         "m1 h0 v6 at 20,20: 6 11 15 18 20 21 21 20 18 15 11 6 0 | left after 13"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxReset();
        int id = c.id, x = c.x, y = c.y;
        EXPECT_EQ(FxStr("Fly", {NewString(c.how), &id, &x, &y}), c.expected);
    }
}

// A resting object draws the world's shadow one pixel below its spot and its item record
// above it, both centred on the bottom (anchor 33); the bob counts 0 down to -20 by 2 and
// starts again, lifting the item one pixel at -20. A number without an item record draws only
// the shadow.
TEST_F(MapEffectTest, ARestingObjectBobsAndAMissingRecordDrawsOnlyTheShadow)
{
    const std::string shadow = "region 0 0 8 4 t0 at 40 51 a33";
    std::ostringstream expected;
    for (int paint = 0; paint < 12; ++paint)
        expected << (paint ? " | " : "") << shadow << ", record 3 at 40," << (paint == 10 ? 49 : 50) << " a33";
    expected << " bob -2 -4 -6 -8 -10 -12 -14 -16 -18 -20 0 -2";
    int number = 3, paints = 12;
    EXPECT_EQ(FxStr("PaintResting", {&number, &paints}), expected.str());
    number = 99;
    paints = 2;
    EXPECT_EQ(FxStr("PaintResting", {&number, &paints}), shadow + " | " + shadow + " bob -2 -4");
}

// FindPart compares the number as a signed byte; DrawFrame places each position's rectangle
// (scaled by the unit) at the definition's place plus its offset; what the definition lacks
// draws nothing.
TEST_F(MapEffectTest, ADefinitionDrawsTheRectanglesOfItsStepsSequence)
{
    FxDefine(9, "0 1 2");
    FxDefine(10, "5");
    FxDefine(11, "-1");
    const struct
    {
        int number;
        const char* expected;
    } parts[] = {{1, "1 2 3"}, {2, "2 6 7"}, {7, "null"}, {257, "1 2 3"}, {-255, "1 2 3"}};
    for (const auto& p : parts)
    {
        SCOPED_TRACE(p.number);
        int id = 9, number = p.number;
        EXPECT_EQ(FxStr("FindPart", {&id, &number}), p.expected);
    }
    const struct
    {
        const char* name;
        int id, step, unit;
        std::string expected;
    } cases[] = {
        {"sequence 0 at unit 1", 9, 0, 1, "region 2 3 4 5 t0 at 40 60 a0, region 6 7 8 9 t0 at 25 40 a0"},
        {"sequence 0 at unit 2", 9, 0, 2, "region 4 6 8 10 t0 at 80 120 a0, region 12 14 16 18 t0 at 50 80 a0"},
        {"a sequence with empty offsetsA draws nothing", 9, 1, 1, ""},
        {"a rectangle number the definition lacks is left out", 9, 2, 1, "region 2 3 4 5 t0 at 31 41 a0"},
        {"a step beyond the flags draws nothing", 9, 3, 1, ""},
        {"a negative step draws nothing", 9, -1, 1, ""},
        {"a sequence number beyond the sequences draws nothing", 10, 0, 1, ""},
        {"a negative sequence number draws nothing", 11, 0, 1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int id = c.id, x = 30, y = 40, step = c.step, unit = c.unit;
        EXPECT_EQ(FxStr("DrawFrame", {&id, &x, &y, &step, &unit}), c.expected);
    }
}

// The frames a placement spawns on (the world's step each frame) and whether it is still placed.
TEST_F(MapEffectTest, APlacementSpawnsItsSpritesValueFramesApart)
{
    const struct
    {
        const char* name;
        int id, shortA, value, mode, frames, leaveAt;
        std::string expected;
    } cases[] = {
        {"shortA 3: three sprites four frames apart, then it leaves", 9, 3, 4, 1, 20, 0, "spawns at 1 5 9; placements 0"},
        {"shortA -1 at a character on the map keeps spawning", 9, -1, 2, 0, 10, 0, "spawns at 1 3 5 7 9; placements 1"},
        {"layer 0 whose character left is removed before it spawns again", 9, -1, 4, 0, 10, 3, "spawns at 1; placements 0"},
        {"a layer other than 0 does not follow the character", 9, 2, 4, 1, 10, 2, "spawns at 1 5; placements 0"},
        {"without its definition in the cache nothing happens", 8, 3, 1, 1, 5, 0, "spawns at; placements 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxReset();
        FxDefine(9, "0 0 0");
        FxPlace(c.id, c.shortA, c.value, c.mode, 0);
        EXPECT_EQ(FxRun(c.frames, c.leaveAt), c.expected);
    }
}

// Where the sprites go: the list of their layer (2 and 3 created on first use), at the place or
// at the character, and for kind 2 the offset pairs in turn (an offset of the character on layer
// 0, a move of the place on the others).
TEST_F(MapEffectTest, SpritesJoinTheirLayersListAtTheirPlace)
{
    const std::string at = " def 9 char 7 at ";
    const struct
    {
        const char* name;
        int shortA, mode, kind;
        const char* pairs;
        std::string expected;
    } cases[] = {
        {"layer 0 at the character", 1, 0, 0, "", "list 0: L0" + at + "100,60 offset 0,0 walk 6 | list 2 none | list 3 none"},
        {"layer 1 at the place", 1, 1, 0, "", "list 1: L1" + at + "30,40 offset 0,0 walk 6 | list 2 none | list 3 none"},
        {"layer 2 creates its list", 1, 2, 0, "", "list 2: L2" + at + "30,40 offset 0,0 walk 6 | list 3 none"},
        {"layer 3 creates its list", 1, 3, 0, "", "list 2 none | list 3: L3" + at + "30,40 offset 0,0 walk 6"},
        {"kind 2 on layer 2 walks the pairs, moving the place", 3, 2, 2, "1,2 3,4",
         "list 2: L2" + at + "31,42 offset 0,0 walk 6 | list 2: L2" + at + "33,44 offset 0,0 walk 6 | list 2: L2" + at +
             "31,42 offset 0,0 walk 6 | list 3 none"},
        {"kind 2 on layer 0 walks the pairs as offsets", 3, 0, 2, "1,2 3,4",
         "list 0: L0" + at + "100,60 offset 1,2 walk 6 | list 0: L0" + at + "100,60 offset 3,4 walk 6 | list 0: L0" + at +
             "100,60 offset 1,2 walk 6 | list 2 none | list 3 none"},
        {"kind 2 without pairs places at the spot", 2, 1, 2, "",
         "list 1: L1" + at + "30,40 offset 0,0 walk 6 | list 1: L1" + at + "30,40 offset 0,0 walk 6 | list 2 none | list 3 none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxReset();
        FxDefine(9, "0 0 0");
        FxPlace(9, c.shortA, 1, c.mode, c.kind, 0, c.pairs);
        FxRun(5);
        EXPECT_EQ(FxStr("Sprites"), c.expected);
    }
}

// Kind 1: r = Random(extra), a = Random(360); the offset is (r cos a >> 10, -(r sin a) >> 10)
// by the tables, an offset of the character on layer 0 and a move of the place otherwise.
TEST_F(MapEffectTest, KindOnePlacesByTheTablesCosineAndSine)
{
    for (int seed : {3, 11, 12345})
        for (int mode : {0, 2})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + " layer " + std::to_string(mode));
            FxReset();
            FxDefine(9, "0 0 0");
            int extra = 50;
            std::istringstream predicted(FxStr("PredictDirection", {&seed, &extra}));
            int r = 0, a = 0, cosine = 0, sine = 0;
            predicted >> r >> a >> cosine >> sine;
            ASSERT_GE(r, 0);
            ASSERT_LT(r, extra);
            const int dx = (r * cosine) >> 10, dy = (-(r * sine)) >> 10;
            FxPlace(9, 1, 1, mode, 1, extra);
            FxCall("Reseed", {&seed});
            FxRun(1);
            const std::string at = " def 9 char 7 at ";
            const std::string expected = mode == 0
                ? "list 0: L0" + at + "100,60 offset " + std::to_string(dx) + "," + std::to_string(dy) + " walk 6 | list 2 none | list 3 none"
                : "list 2: L2" + at + std::to_string(30 + dx) + "," + std::to_string(40 + dy) + " offset 0,0 walk 6 | list 3 none";
            EXPECT_EQ(FxStr("Sprites"), expected);
        }
}

// A sprite steps once a frame and leaves its layer's list when its steps are done, or at once
// when its definition is missing; a failure inside its update is caught and logged.
TEST_F(MapEffectTest, ASpriteFinishingLeavesItsLayersList)
{
    const struct
    {
        const char* name;
        int id, layer, frames;
        std::string expected;
        size_t errors;
    } cases[] = {
        {"layer 0, three steps", 9, 0, 3, "1 in 2 in 3 out", 0},
        {"layer 1, three steps", 9, 1, 3, "1 in 2 in 3 out", 0},
        {"layer 2, three steps", 9, 2, 4, "1 in 2 in 3 out 4 out", 0},
        {"layer 3, three steps", 9, 3, 3, "1 in 2 in 3 out", 0},
        {"a missing definition finishes at once", 8, 1, 1, "0 out", 0},
        {"a failing update is caught and logged", 12, 2, 2, "1 in 2 in", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxReset();
        FxDefine(9, "0 0 0");
        FxDefine(12, "null");
        FxAddSprite(c.id, c.layer);
        LogCapture log;
        int frames = c.frames;
        std::string raised;
        MonoObject* result = CallStatic(FxProbe(), "UpdateSprite", {&frames}, &raised);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(FxText(result), c.expected);
        EXPECT_EQ(FxErrors(log), c.errors);
        if (c.errors)
        {
            EXPECT_TRUE(log.Contains("NullReferenceException"));
        }
    }
}

// A sprite paints its definition's current step at its position (on layer 0 its character's
// position plus its offset); nothing under the radial menu or without its definition; on layer 0
// a character gone from the map finishes it.
TEST_F(MapEffectTest, ASpritePaintsItsStepAtItsPlaceOrCharacter)
{
    const struct
    {
        const char* name;
        int id, layer;
        bool radial, characterGone;
        std::string expected;
    } cases[] = {
        {"layer 0 at the character plus its offset", 9, 0, false, false, "region 2 3 4 5 t0 at 113 84 a0, region 6 7 8 9 t0 at 98 64 a0, in"},
        {"layer 2 at its place", 9, 2, false, false, "region 2 3 4 5 t0 at 40 60 a0, region 6 7 8 9 t0 at 25 40 a0, in"},
        {"under the radial menu nothing", 9, 0, true, false, "in"},
        {"without its definition nothing", 8, 2, false, false, "in"},
        {"layer 0 whose character left finishes", 9, 0, false, true, "out"},
        {"layer 1 does not follow the character", 9, 1, false, true, "region 2 3 4 5 t0 at 40 60 a0, region 6 7 8 9 t0 at 25 40 a0, in"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxReset();
        FxDefine(9, "0 0 0");
        FxAddSprite(c.id, c.layer);
        if (c.characterGone)
            FxCall("RemoveCharacter");
        MonoBoolean radial = c.radial;
        EXPECT_EQ(FxStr("PaintSprite", {&radial}), c.expected);
    }
}
