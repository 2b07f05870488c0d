// The field's creatures (FieldEntity, GuardEntity, FollowerActor, GuardWarningAction; C#): the
// waits after a walk, the collect point, the guard's chase of a visitor and its one warning
// (FieldProbe over the multi-list screen's stand-in values).
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
// Each helper drives one managed class, FieldProbe, through static calls, so its state outlives a
// call and a test. A test sets values by name, makes an entity with Make, calls a method of it and
// compares the text that comes back. Messages are read from a LogCapture and queued requests
// through FiSent.
MonoClass* FiProbe() { return ProbeClass("FieldProbe"); }

std::string FiText(MonoObject* value)
{
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    // Copied first, because the buffer belongs to Mono and mono_free releases it on the next line.
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

// The int goes by address, as Mono takes value types, while the string goes as a managed object.
void FiSet(const char* field, int value) { CallStatic(FiProbe(), "Set", {NewString(field), &value}); }
void FiMake(const char* what, int kind) { CallStatic(FiProbe(), "Make", {NewString(what), &kind}); }
std::string FiStr(const char* method) { return FiText(CallStatic(FiProbe(), method, {})); }

// The requests the farm queued for the server (nothing is connected), each "command [body]".
std::vector<std::string> FiSent() { return StringArray(CallStatic(FiProbe(), "Sent", {})); }

size_t FiCount(const std::vector<std::string>& lines, const std::string& line)
{
    size_t n = 0;
    for (const std::string& l : lines)
        n += l == line;
    return n;
}

// Keeps the key in the result, so a caller compares from "wait " or "collect " to the end. A
// missing key gives an empty string, which then fails the comparison.
std::string FiAfter(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key);
    return at == std::string::npos ? "" : text.substr(at);
}

class FieldEntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        // Clears what the previous test left in the probe. The runtime has to be up before this
        // first managed call.
        CallStatic(FiProbe(), "Reset", {});
    }
};
}

TEST_F(FieldEntityTest, AFieldEntityWaitsFiftyFramesAKindAbove48AfterAWalk)
{
    const struct
    {
        // The wait is (kind - 48) * 50: kind 50 gives 100 and kind 40 gives -400, so it isn't
        // clamped at zero.
        int kind, wait;
    } cases[] = {{48, 0}, {50, 100}, {49, 50}, {60, 600}, {40, -400}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        FiMake("field", c.kind);
        const std::string stopped = FiStr("StopMoving");
        EXPECT_EQ(FiAfter(stopped, "wait "), "wait " + std::to_string(c.wait) + " selected -1/-1") << stopped;
    }
}

// The collect point is (200, 100): closer than 20 across and 15 down uses the chosen item.
TEST_F(FieldEntityTest, AFieldEntityUsesTheChosenItemAtTheCollectPoint)
{
    const struct
    {
        const char* name;
        int x, y, collecting, answer;
        // The collect flag drops to 0 whenever the point is reached while collecting, even if the
        // farm refuses. The choice becomes -1 only when the item is used. Both limits are strict:
        // 220 is exactly 20 across and 115 exactly 15 down, and both fail.
        const char* tail;
        size_t uses;
    } cases[] = {
        {"at the point", 195, 90, 1, 1, "collect 0 flags 00 wait 100 selected -1/-1", 1},
        // The farm does not own item 4: nothing is sent and the choice stays.
        {"the farm refuses: the choice stays", 195, 90, 1, 0, "collect 0 flags 00 wait 100 selected 4/-1", 0},
        {"20 across is too far", 220, 100, 1, 1, "collect 1 flags 00 wait 100 selected 4/-1", 0},
        {"15 down is too far", 200, 115, 1, 1, "collect 1 flags 00 wait 100 selected 4/-1", 0},
        {"not collecting", 200, 100, 0, 1, "collect 1 flags 00 wait 100 selected 4/-1", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallStatic(FiProbe(), "Reset", {});
        FiMake("field", 50);
        FiSet("fieldSelected", 4);
        FiSet("x", c.x);
        FiSet("y", c.y);
        FiSet("collect", 1);
        FiSet("collecting", c.collecting);
        FiSet("answer", c.answer);
        LogCapture log;
        const std::string stopped = FiStr("StopMoving");
        EXPECT_EQ(FiAfter(stopped, "collect "), c.tail);
        // Request 65 with the farm's owner (77), the entity's id (3) and the item (4).
        EXPECT_EQ(FiCount(FiSent(), "65 [0, 0, 0, 77, 3, 0, 4]"), c.uses);
    }
}

TEST_F(FieldEntityTest, AGuardOnThePlayersOwnFieldNeverChasesAndNeverWarns)
{
    FiSet("chase", 1);
    FiSet("owner", 77);
    FiMake("guard", 63);
    // This is the spot the chase test has as its target, so distance can't be what keeps the guard
    // quiet.
    FiSet("x", 400);
    FiSet("y", 100);
    LogCapture log;
    // The step is random, so one pass could miss a chase.
    for (int i = 0; i < 50; i++)
    {
        const std::string step = FiStr("PickRandomStep");
        ASSERT_EQ(step.substr(0, 8), "speed 1 ") << step;
        ASSERT_EQ(step.find("target 400,100"), std::string::npos) << step;
        EXPECT_EQ(FiStr("Hook"), "answer 0 collecting False warned 0");
    }
    EXPECT_EQ(log.CountContaining("MessageBox"), 0u);
}

TEST_F(FieldEntityTest, AGuardChasesAVisitorAndWarnsOnceWithTimer20)
{
    FiSet("chase", 1);
    FiSet("owner", 12);
    const struct
    {
        const char* name;
        // 20 and 21 sit on either side of the change from speed 6 to 8. The last row has high
        // progress yet stays at 6, so collecting outweighs it.
        int progress, collect;
        const char* step;
    } chases[] = {
        {"weak: 6", 20, 0, "speed 6 target 400,100"},
        {"strong: 8", 21, 0, "speed 8 target 400,100"},
        {"collecting: 6", 90, 1, "speed 6 target 400,100"},
    };
    for (const auto& c : chases)
    {
        SCOPED_TRACE(c.name);
        FiMake("guard", 63);
        FiSet("progress", c.progress);
        FiSet("collect", c.collect);
        EXPECT_EQ(FiStr("PickRandomStep"), c.step);
    }

    // A new guard, so the warned count starts from 0.
    FiMake("guard", 63);
    FiSet("speed", 8);
    FiSet("x", 300);
    FiSet("y", 100);
    LogCapture log;
    EXPECT_EQ(FiStr("Hook"), "answer 0 collecting False warned 0") << "100 away";
    FiSet("x", 376);
    EXPECT_EQ(FiStr("Hook"), "answer 0 collecting False warned 1") << "24 away";
    EXPECT_EQ(log.CountContaining("[observed] MessageBox.SetTimeout 20"), 1u);
    FiSet("x", 300);
    // Runs once out of range so that coming back counts as a second approach.
    FiStr("Hook");
    FiSet("x", 400);
    EXPECT_EQ(FiStr("Hook"), "answer 0 collecting False warned 1");
    // Matches without the number, so a second box with another timeout would be counted too.
    EXPECT_EQ(log.CountContaining("[observed] MessageBox.SetTimeout"), 1u) << "shown once";

    // Caught: the visit ends with nothing of it sent, the player goes home (50 with 25, 0).
    CallStatic(FiProbe(), "RunWarning", {});
    const std::vector<std::string> sent = FiSent();
    // Must hold before sent[0] is read.
    ASSERT_EQ(sent.size(), 1u);
    // rfind from position 0 tests only the start, leaving the rest of the body open.
    EXPECT_EQ(sent[0].rfind("50 [25, 0", 0), 0u) << sent[0];
}
