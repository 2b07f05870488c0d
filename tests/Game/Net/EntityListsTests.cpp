// The farm's entity lists (EntityLists, ItemRequests.ReadSlotState and ReadEntityState; C#)
// read from byte bodies and handed to the farm screen: command 61 builds the cells and the
// animals (their class by the kind's category, id = index, the counts reset off the farm map, a
// list of the same length kept on it; the first walking animal of a kind leads the others),
// 78 changes one cell (and refreshes its stage) and 79 one animal (found by its id), both only
// on maps 24 and 53 (FieldProbe; kinds 61 to 65 have the categories 1 to 5). The probe reads a
// 61 as the player's own farm, without building the farm map.
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
using gamepeer::Body;
typedef std::vector<uint8_t> ElBytes;

MonoClass* ElProbe() { return ProbeClass("FieldProbe"); }

std::string ElText(MonoObject* value)
{
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string ElStr(const char* method) { return ElText(CallStatic(ElProbe(), method, {})); }

std::string ElRead(int command, const ElBytes& body)
{
    return ElText(CallStatic(ElProbe(), "Read", {&command, NewSByteArray(std::vector<int8_t>(body.begin(), body.end()))}));
}

void ElMap(int code)
{
    int value = code;
    CallStatic(ElProbe(), "Set", {NewString("map"), &value});
}

ElBytes ElCat(std::initializer_list<ElBytes> parts)
{
    ElBytes all;
    for (const ElBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A creature's state: elapsed, progress, state byte, state value, collect, flag 0, flag 1.
ElBytes ElState(int elapsed, int progress, int stateByte, int stateValue, int collect, int flag0, int flag1)
{
    return Body().Int(elapsed).Byte(progress).Byte(stateByte).Byte(stateValue).Byte(collect).Byte(flag0).Byte(flag1);
}

// A timed item's state: minutes, percent, stage, slot flag, marker A, marker B.
ElBytes ElSlot(int minutes, int percent, int stage, int flag, int a, int b)
{
    return Body().Short(minutes).Byte(percent).Byte(stage).Byte(flag).Byte(a).Byte(b);
}

std::string ElCreature(const char* cls, int id, int kind, const char* state, const char* actor = "")
{
    return std::string("[") + cls + " " + std::to_string(id) + " kind " + std::to_string(kind) + " name k" + std::to_string(kind) + " " + state + actor + "]";
}

class EntityListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        CallStatic(ElProbe(), "Reset", {});
    }
};
}

TEST_F(EntityListsTest, Command61BuildsTheTimedItemsAndTheCreaturesByCategory)
{
    const ElBytes body = ElCat({Body().Int(9).Byte(2).Byte(-1).Byte(5), ElSlot(30, 40, 2, 1, 0, 1),
                            Body().Byte(4).Byte(61), ElState(100, 10, 1, 2, 1, 0, 1), Body().Byte(62), ElState(200, 20, 3, 4, 0, 1, 0),
                            Body().Byte(63), ElState(300, 30, 5, 6, 1, 1, 1), Body().Byte(64), ElState(-1, 100, -7, -8, 0, 0, 0), Body().Byte(7).Byte(8)});
    LogCapture log;
    EXPECT_EQ(ElRead(61, body),
              "left 0 | slots [record -1 minutes 0 seconds 0 percent 0 stage 0 flags 000 visible]"
              " [record 5 minutes 30 seconds 1800 percent 40 stage 2 flags 101 visible] | entities " +
                  ElCreature("FollowerActor", 0, 61, "elapsed 100 progress 10 state 1/2 collect 1 flags 01 wait 0", " follow 0 group 0") + " " +
                  ElCreature("FieldEntity", 1, 62, "elapsed 200 progress 20 state 3/4 collect 0 flags 10 wait 0") + " " +
                  ElCreature("GuardEntity", 2, 63, "elapsed 300 progress 30 state 5/6 collect 1 flags 11 wait 0") + " " +
                  ElCreature("PenAnimal", 3, 64, "elapsed -1 progress 100 state -7/-8 collect 0 flags 00 wait 0", " follow 3 group 1") +
                  " | counts 1 1 1");
    EXPECT_EQ(ElStr("Farm"), "owner 9 extra 7 8");
    // Each change floats up before it is stored: the cell's minutes and vigour over its tile
    // (0, 0), the moods of the animals over them (the pen animal's 100 too).
    EXPECT_EQ(ElStr("Floating"), "+30@12,-12 +40@12,-12 +10@0,-30 +20@0,-30 +30@0,-30 +100@0,-30");
}

TEST_F(EntityListsTest, Command61EdgeCases)
{
    const struct
    {
        const char* name;
        ElBytes body;
        std::string expected;
    } cases[] = {
        {"id -1 reads only the two trailing bytes", Body().Int(-1).Byte(3).Byte(4).Byte(99),
         "left 1 | slots | entities | counts 0 0 0"},
        {"a kind of -1 reads nothing more", ElCat({Body().Int(1).Byte(0).Byte(2).Byte(-1).Byte(62), ElState(5, 6, 7, 8, 0, 0, 0), Body().Byte(1).Byte(2)}),
         "left 0 | slots | entities " + ElCreature("FieldEntity", 1, 62, "elapsed 5 progress 6 state 7/8 collect 0 flags 00 wait 0") + " | counts 0 1 0"},
        {"an unknown category is left out, its state passed over", ElCat({Body().Int(1).Byte(0).Byte(2).Byte(65), ElState(1, 2, 3, 4, 1, 1, 1), Body().Byte(63), ElState(5, 6, 7, 8, 0, 0, 0), Body().Byte(1).Byte(2)}),
         "left 0 | slots | entities " + ElCreature("GuardEntity", 1, 63, "elapsed 5 progress 6 state 7/8 collect 0 flags 00 wait 0") + " | counts 0 0 1"},
        {"a kind without a record likewise", ElCat({Body().Int(1).Byte(0).Byte(2).Byte(20), ElState(1, 2, 3, 4, 1, 1, 1), Body().Byte(63), ElState(5, 6, 7, 8, 0, 0, 0), Body().Byte(1).Byte(2)}),
         "left 0 | slots | entities " + ElCreature("GuardEntity", 1, 63, "elapsed 5 progress 6 state 7/8 collect 0 flags 00 wait 0") + " | counts 0 0 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallStatic(ElProbe(), "Reset", {});
        LogCapture log;
        EXPECT_EQ(ElRead(61, c.body), c.expected);
    }
}

TEST_F(EntityListsTest, Command61ResetsTheCountsOffMap24AndKeepsAListOfTheSameLengthOnIt)
{
    const ElBytes two = ElCat({Body().Int(1).Byte(0).Byte(2).Byte(62), ElState(1, 1, 0, 0, 0, 0, 0), Body().Byte(61), ElState(2, 2, 0, 0, 0, 0, 0), Body().Byte(0).Byte(0)});
    ElMap(3);
    ElRead(61, two);
    EXPECT_NE(ElRead(61, two).find("counts 1 1 0"), std::string::npos) << "off map 24 the counts start again";

    ElMap(24);
    int index = 1;
    CallStatic(ElProbe(), "Keep", {&index});
    const ElBytes update = ElCat({Body().Int(1).Byte(0).Byte(2).Byte(62), ElState(10, 11, 0, 0, 1, 0, 0), Body().Byte(64), ElState(20, 21, 0, 0, 0, 1, 1), Body().Byte(0).Byte(0)});
    const std::string kept = ElRead(61, update);
    // The same two objects take the new kinds and states; nothing new is made.
    EXPECT_EQ(kept, "left 0 | slots | entities " + ElCreature("FieldEntity", 0, 62, "elapsed 10 progress 11 state 0/0 collect 1 flags 00 wait 0") +
                        " [FollowerActor 1 kind 64 name k61 elapsed 20 progress 21 state 0/0 collect 0 flags 11 wait 0 follow 1 group 0] | counts 1 1 0");
    EXPECT_EQ(*static_cast<MonoBoolean*>(mono_object_unbox(CallStatic(ElProbe(), "SameAsKept", {&index}))), 1);

    const ElBytes three = ElCat({Body().Int(1).Byte(0).Byte(3).Byte(62), ElState(1, 1, 0, 0, 0, 0, 0), Body().Byte(62), ElState(1, 1, 0, 0, 0, 0, 0),
                             Body().Byte(62), ElState(1, 1, 0, 0, 0, 0, 0), Body().Byte(0).Byte(0)});
    EXPECT_NE(ElRead(61, three).find("counts 1 4 0"), std::string::npos) << "another length on map 24 makes new ones, the counts kept";
}

TEST_F(EntityListsTest, Commands78And79ChangeOneItemOrCreatureOnMaps24And53Only)
{
    // Entered from off the farm map, so that the farm takes the reply's animals.
    ElMap(3);
    ElRead(61, ElCat({Body().Int(1).Byte(2).Byte(-1).Byte(-1).Byte(1).Byte(62), ElState(1, 1, 0, 0, 0, 0, 0), Body().Byte(0).Byte(0)}));
    const std::string field = " | entities ";
    const struct
    {
        const char* name;
        int map, command;
        ElBytes body;
        // What the lists hold afterwards; an error line ("" none); the cells' stages afterwards.
        std::string expected, line, stages;
    } cases[] = {
        {"78 off the field reads nothing", 3, 78, ElCat({Body().Byte(1).Byte(5), ElSlot(1, 2, 3, 1, 1, 1)}), "left 9", ""},
        {"78 on map 24", 24, 78, ElCat({Body().Byte(1).Byte(5), ElSlot(60, 50, 1, 0, 1, 1)}),
         "left 0 | slots [record -1 minutes 0 seconds 0 percent 0 stage 0 flags 000 visible] [record 5 minutes 60 seconds 3600 percent 50 stage 1 flags 011 visible]",
         "", "stages 0 5"},
        {"78 with record -1 still reads the state", 53, 78, ElCat({Body().Byte(0).Byte(-1), ElSlot(2, 3, 4, 1, 0, 0)}),
         "left 0 | slots [record -1 minutes 2 seconds 120 percent 3 stage 4 flags 100 visible]", "", "stages 0 5"},
        {"78 naming an item outside the list", 24, 78, ElCat({Body().Byte(9).Byte(5), ElSlot(1, 2, 3, 1, 1, 1)}), "left 8", "Command 78 names the cell 9 of 2"},
        {"79 off the field reads nothing", 3, 79, ElCat({Body().Byte(0).Byte(63), ElState(1, 2, 3, 4, 1, 1, 1)}), "left 12", ""},
        {"79 on map 53", 53, 79, ElCat({Body().Byte(0).Byte(63), ElState(7, 8, 9, 10, 1, 1, 0)}),
         "[FieldEntity 0 kind 63 name k62 elapsed 7 progress 8 state 9/10 collect 1 flags 10 wait 0]"},
        {"79 with kind -1 reads nothing more and changes nothing", 24, 79, ElCat({Body().Byte(0).Byte(-1), ElState(1, 2, 3, 4, 1, 1, 1)}),
         "left 10 | slots [record -1 minutes 2 seconds 120 percent 3 stage 4 flags 100 visible] [record 5 minutes 60 seconds 3600 percent 50 stage 1 flags 011 visible]"
         " | entities [FieldEntity 0 kind 63 name k62 elapsed 7 progress 8 state 9/10 collect 1 flags 10 wait 0]"},
        {"79 naming a creature outside the list", 24, 79, ElCat({Body().Byte(4).Byte(63), ElState(1, 2, 3, 4, 1, 1, 1)}), "left 10",
         "Command 79 names the animal 4, which the farm does not have"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ElMap(c.map);
        LogCapture log;
        const std::string result = ElRead(c.command, c.body);
        EXPECT_NE(result.find(c.expected), std::string::npos) << result;
        if (!c.line.empty())
        {
            EXPECT_TRUE(log.Contains(c.line));
        }
        if (!c.stages.empty())
        {
            EXPECT_EQ(ElStr("CellStages"), c.stages);
        }
    }
}
