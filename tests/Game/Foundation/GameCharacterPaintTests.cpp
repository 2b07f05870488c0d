// Painting a game character (GameCharacter.Paint, PaintAt, DrawNameLabel, C#) on a recording
// surface in the engine: which pictures are drawn where (shadow, worn layers through their templates, badge),
// when the figure is skipped, the fonts of the name; the companion (PaintProbe).
#include "tests/Game/Foundation/GameFrameTest.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
MonoClass* PaintProbeClass() { return ProbeClass("PaintProbe"); }

std::string PaintText(MonoObject* value)
{
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}


size_t PaintLogCount(const LogCapture& log, const std::string& text)
{
    size_t n = 0;
    for (const CapturedLog& entry : log.Entries())
        n += entry.message.find(text) != std::string::npos;
    return n;
}

// How often part occurs in texts.
size_t TextCount(const std::string& texts, const std::string& part)
{
    size_t n = 0;
    for (size_t at = texts.find(part); at != std::string::npos; at = texts.find(part, at + 1))
        ++n;
    return n;
}

// The engine started (pictures need textures, names the GUI's repaint): the character is
// painted in the next frame's repaint.
class GameCharacterPaintTest : public GameFrameTest
{
protected:
    std::string PaintCalls(int x, int y, int facing, int unit, const std::string& options)
    {
        CallStatic(PaintProbeClass(), "Stage", {&x, &y, &facing, &unit, NewString(options)});
        Frame();
        return PaintText(CallStatic(PaintProbeClass(), "Result", {}));
    }
};
}

// Skipped 15 map pixels (times the scale) off either side of the camera's view, when hidden, and
// while the radial menu or the list overlay is current; drawn just inside.
TEST_F(GameCharacterPaintTest, SkippedOffScreenHiddenAndBehindTheMenus)
{
    const struct
    {
        const char* name;
        int x;
        int unit;
        const char* options;
        bool drawn;
    } cases[] = {
        {"16 left of the camera", -16, 1, "", false},
        {"15 left of the camera", -15, 1, "", true},
        {"16 right of the screen", 976, 1, "", false},
        {"15 right of the screen", 975, 1, "", true},
        {"16 left at scale 2", -16, 2, "", false},
        {"15 right at scale 2", 495, 2, "", true},
        {"16 right at scale 2", 496, 2, "", false},
        {"left of a moved camera", 84, 1, "camera100", false},
        {"inside a moved camera", 85, 1, "camera100", true},
        {"hidden", 100, 1, "hidden", false},
        {"radial menu current", 100, 1, "radial", false},
        {"list overlay current", 100, 1, "overlay", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string calls = PaintCalls(c.x, 200, 2, c.unit, c.options);
        EXPECT_EQ(!calls.empty(), c.drawn) << calls;
    }
}

// Shadow 2 pixels behind the facing; each worn layer's template at the figure point (its icon
// at offsets (1, -20), mirrored for facing left); the body layer replaced by the action, the
// resting overlay 606 after it; a missing record skipped; on maps 24 and 53 only the milestone
// layers and layer 52, the label never on 24; the badge after the name, shifted by
// {-3, 0, 1} x scale by facing.
TEST_F(GameCharacterPaintTest, ShadowLayersAndLabelWhereTheLayoutPutsThem)
{
    const struct
    {
        const char* name;
        int facing;
        int unit;
        const char* options;
        const char* calls;
    } cases[] = {
        {"facing left at scale 1", 2, 1, "",
         "shadow 102 199 0 3 | t10 89 180 2 0 | t41 89 180 2 0 | t52 89 180 2 0 | t60 89 180 2 0 | badge 116 151 0 3"},
        {"facing right", 0, 1, "",
         "shadow 98 199 0 3 | t10 101 180 0 0 | t41 101 180 0 0 | t52 101 180 0 0 | t60 101 180 0 0 | badge 112 151 0 3"},
        {"facing 1", 1, 1, "",
         "shadow 98 199 0 3 | t10 101 180 1 0 | t41 101 180 1 0 | t52 101 180 1 0 | t60 101 180 1 0 | badge 115 151 0 3"},
        {"facing left at scale 2", 2, 2, "",
         "shadow 204 398 0 3 | t10 178 360 2 0 | t41 178 360 2 0 | t52 178 360 2 0 | t60 178 360 2 0 | badge 222 309 0 3"},
        {"an action replaces the body layer", 2, 1, "action45",
         "shadow 102 199 0 3 | t10 89 180 2 0 | t45 89 180 2 0 | t52 89 180 2 0 | t60 89 180 2 0 | badge 116 151 0 3"},
        {"resting draws 606 after the body layer", 2, 1, "rest",
         "shadow 102 199 0 3 | t10 89 180 2 0 | t41 89 180 2 0 | t606 89 180 2 0 | t52 89 180 2 0 | t60 89 180 2 0 | badge 116 151 0 3"},
        {"action 6 without a record rests without a body", 2, 1, "action6 rest",
         "shadow 102 199 0 3 | t10 89 180 2 0 | t606 89 180 2 0 | t52 89 180 2 0 | t60 89 180 2 0 | badge 116 151 0 3"},
        {"a missing record skips its layer", 2, 1, "missing",
         "shadow 102 199 0 3 | t10 89 180 2 0 | t41 89 180 2 0 | t52 89 180 2 0 | t60 89 180 2 0 | badge 116 151 0 3"},
        {"map 24: milestone layers and 52, no label", 2, 1, "map24", "shadow 102 199 0 3 | t10 89 180 2 0 | t41 89 180 2 0 | t52 89 180 2 0"},
        {"map 53: the same layers with the label", 2, 1, "map53",
         "shadow 102 199 0 3 | t10 89 180 2 0 | t41 89 180 2 0 | t52 89 180 2 0 | badge 116 151 0 3"},
        {"hidden names", 2, 1, "hide-names", "shadow 102 199 0 3 | t10 89 180 2 0 | t41 89 180 2 0 | t52 89 180 2 0 | t60 89 180 2 0"},
        {"hidden names, but the selected character", 2, 1, "hide-names selected",
         "shadow 102 199 0 3 | t10 89 180 2 0 | t41 89 180 2 0 | t52 89 180 2 0 | t60 89 180 2 0 | badge 116 151 0 3"},
        {"lifted: layers and label move, the shadow stays", 2, 1, "lifted",
         "shadow 102 199 0 3 | t10 89 171 2 0 | t41 89 171 2 0 | t52 89 171 2 0 | t60 89 171 2 0 | badge 116 142 0 3"},
        {"PaintAt: unscaled shadow, every layer at the point, no resting, no label", 2, 2, "at rest",
         "shadow 302 399 0 3 | t10 278 360 2 0 | t41 278 360 2 0 | t52 278 360 2 0 | t60 278 360 2 0"},
        {"PaintAt with the label at the map position", 0, 1, "at-label",
         "shadow 298 399 0 3 | t10 301 380 0 0 | t41 301 380 0 0 | t52 301 380 0 0 | t60 301 380 0 0 | badge 112 151 0 3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaintCalls(100, 200, c.facing, c.unit, c.options), c.calls);
    }
}

// The local player's name in font 6, everybody else's in font 7.
TEST_F(GameCharacterPaintTest, TheLocalPlayersNameInFont6OthersInFont7)
{
    const struct
    {
        const char* name;
        const char* options;
        size_t font6;
        size_t font7;
    } cases[] = {
        {"another player", "", 0, 1},
        {"the local player", "player", 1, 0},
        {"on map 24 neither", "map24", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PaintCalls(100, 200, 2, 1, "");
        PaintCalls(100, 200, 2, 1, c.options);
        const std::string texts = PaintText(CallStatic(PaintProbeClass(), "NameTexts", {}));
        // The name centred on its point (anchor 2).
        EXPECT_EQ(TextCount(texts, "6 Bo "), c.font6) << texts;
        EXPECT_EQ(TextCount(texts, "7 Bo "), c.font7) << texts;
        EXPECT_EQ(TextCount(texts + " |", " 2 |"), c.font6 + c.font7) << texts;
    }
}

// A character that joins the map with a worn companion gets one companion figure in the world's
// objects, which FindLinkedObjectById finds by the owner's id; SetCompanion replaces the figure
// (never a second one); RemoveObject takes the figure with the character.
TEST_F(GameCharacterPaintTest, CompanionsAreTakenFromTheItemsAndPlacedOnTheMap)
{
    const struct
    {
        const char* name;
        bool wearing;
        bool set;
        const char* result;
    } cases[] = {
        {"worn companion", true, false, "companion 70 items 1 figures 1 linked 5 removed 0"},
        {"no companion", false, false, "companion -1 items 1 figures 0 linked none removed 0"},
        {"a new companion", false, true, "companion 71 items 1 figures 1 linked 5 removed 0"},
        {"a companion replaced", true, true, "companion 71 items 1 figures 1 linked 5 removed 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        bool wearing = c.wearing, set = c.set;
        EXPECT_EQ(PaintText(CallStatic(PaintProbeClass(), "Companion", {&wearing, &set})), c.result);
        EXPECT_EQ(PaintLogCount(log, "[stand-in]"), 0u);
    }
}
