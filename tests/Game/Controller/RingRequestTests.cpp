// The ring menu's request codes and quick items, the three-field form and the joint action's
// item on the host level's controller (probe RingRequestProbe). Requests go through the shared
// builders over the shared transport to the game-server peer (tools/gamepeer, in this process)
// and are compared byte for byte with what the peer decoded, case by case (a separator frame
// ends each case); the quick items' icons are checked on a recording surface.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tests/Game/Controller/PeerCaseFrames.h"
#include "tools/gamepeer/GamePeer.h"

// Named, not anonymous: the area's tests are compiled as one unit.
namespace RingRequestCases
{
using RingRequestTest = HostLevelTest;

const int8_t kRingCaseSeparator = 127;

MonoClass* RequestProbe() { return ProbeClass("RingRequestProbe"); }

MonoArray* RingInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::string RingRequestText(MonoObject* result) { return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>"; }

// One case: the probe's case and arguments, the frames the peer must receive ("command: hex
// body") and what the probe reports afterwards.
struct RequestCase
{
    const char* name;
    const char* probeCase;
    std::vector<int> arguments;
    std::vector<std::string> frames;
    std::string outcome;
};

// Runs the cases over one connection to a fresh peer and checks each case's frames and outcome.
void RunRequestCases(const std::vector<RequestCase>& cases)
{
    std::vector<std::string> outcomes;
    const auto runCases = [&] {
        for (const RequestCase& c : cases)
        {
            std::string raised;
            outcomes.push_back(RingRequestText(CallStatic(RequestProbe(), "Run", {NewString(c.probeCase), RingInts(c.arguments)}, &raised)));
            EXPECT_EQ(raised, "") << c.name;
        }
    };
    std::vector<std::vector<std::string>> caseFrames;
    if (!RunPeerCases(RequestProbe(), kRingCaseSeparator, cases.size(), runCases, caseFrames))
        return;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const std::vector<std::string>& got = caseFrames[i];
        EXPECT_EQ(got, cases[i].frames);
        EXPECT_EQ(outcomes[i], cases[i].outcome);
    }
}

std::string RingProbeCall(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(RequestProbe(), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return RingRequestText(result);
}
}  // namespace RingRequestCases

using namespace RingRequestCases;

// The ring's codes about the selected character: 7 asks it (-21) and says so, 9 and 10 send 59
// with 100 and 101 (101 only while it is idle), 11 waits with a cancel and sends -22, 13
// invites it (-68 with mode 0); with nothing selected none of them sends or shows anything.
TEST_F(RingRequestTest, EachRingCodeSendsItsRequestForTheSelectedCharacter)
{
    RunRequestCases({
        {"7 on 42", "Code", {1, 7}, {"-21: 00 00 00 2A"}, "box 'Request Ann: sent.' mode 0 on map"},
        {"7 without a selection", "Code", {0, 7}, {}, "no box on map"},
        {"9 on 42", "Code", {1, 9}, {"59: 00 00 00 2A 00 64"}, "no box on map"},
        {"9 without a selection", "Code", {0, 9}, {}, "no box on map"},
        {"10 on an idle 42", "Code", {1, 10}, {"59: 00 00 00 2A 00 65"}, "no box on map"},
        {"10 on 42 in a joint action", "Code", {2, 10}, {}, "no box on map"},
        {"10 without a selection", "Code", {0, 10}, {}, "no box on map"},
        {"11 on 42", "Code", {1, 11}, {"-22: 00 00 00 2A"}, "box 'Request' mode 0 on map"},
        {"11 without a selection", "Code", {0, 11}, {}, "no box on map"},
        {"13 on 42", "Code", {1, 13}, {"-68: 00 00 00 00 2A"}, "no box on map"},
        {"13 without a selection", "Code", {0, 13}, {}, "no box on map"},
    });
}

// The player's action ring on a selected character: six actions, then one quick item per entry
// of the secondary menu; choosing a slot closes the ring and runs its code or its item (-83 with
// the item's code and the selected character, -1 with none).
TEST_F(RingRequestTest, TheActionRingsSlotsAndQuickItemsSendTheirRequests)
{
    RunRequestCases({
        {"slot 0: 9", "Slot", {1, 0}, {"59: 00 00 00 2A 00 64"}, "8 entries no box on map"},
        {"slot 2: 7", "Slot", {1, 2}, {"-21: 00 00 00 2A"}, "8 entries box 'Request Ann: sent.' mode 0 on map"},
        {"slot 4: 10", "Slot", {1, 4}, {"59: 00 00 00 2A 00 65"}, "8 entries no box on map"},
        {"slot 5: 13", "Slot", {1, 5}, {"-68: 00 00 00 00 2A"}, "8 entries no box on map"},
        {"slot 6: the first quick item", "Slot", {1, 6}, {"-83: 01 2C 00 00 00 2A"}, "8 entries no box on map"},
        {"slot 7: the second quick item", "Slot", {1, 7}, {"-83: 01 2D 00 00 00 2A"}, "8 entries no box on map"},
        {"no selection: no ring", "Slot", {0, 6}, {}, "no ring"},
        {"quick item, nothing selected", "QuickItem", {0, 1}, {"-83: 01 2D FF FF FF FF"}, "no box"},
    });
}

// The server's -83 list opens the action ring with one row per entry (its text and icon); a row
// chosen sends the entry back as -83 with its code and the selected character (-1 with none);
// an empty list opens nothing.
TEST_F(RingRequestTest, ListedEntriesOpenTheRingAndEachSendsItsEntry)
{
    RunRequestCases({
        {"two entries, the second chosen", "Listed", {1, 2, 1}, {"-83: 01 2D 00 00 00 2A"}, "'Item 300' icon 3, 'Item 301' icon 4 | no box on map"},
        {"one entry, nothing selected", "Listed", {0, 1, 0}, {"-83: 01 2C FF FF FF FF"}, "'Item 300' icon 3 | no box on map"},
        {"two entries, none chosen", "Listed", {1, 2, -1}, {}, "'Item 300' icon 3, 'Item 301' icon 4 | no box on ring"},
        {"an empty list", "Listed", {1, 0, -1}, {}, "no ring"},
    });
}

// The form opens as the controller's panel with three hidden-text fields (each with its own
// check of the form), the first focused; its confirm reports the last matching check (2 an
// empty field, 3 the new values differ, 4 the new value is the filled current one) and keeps
// the panel, or sends -62 with the current and the new value, waits and closes the panel.
TEST_F(RingRequestTest, TheThreeFieldFormChecksItsFieldsBeforeSending)
{
    const std::string opened =
        "panel 'Change value' [mode 2 line False keyboard True focus True own True] [mode 2 line False keyboard True focus False own True]"
        " [mode 2 line False keyboard True focus False own True] confirm True | ";
    RunRequestCases({
        {"code 2: both new values empty", "Form", {1, 0, 0}, {}, opened + "box 'Repeat the new value.' mode 0 panel open"},
        {"code 2: all empty (no 4 for an empty current value)", "Form", {0, 0, 0}, {}, opened + "box 'Repeat the new value.' mode 0 panel open"},
        {"code 3: the new values differ", "Form", {1, 2, 3}, {}, opened + "box 'The two new values differ.' mode 0 panel open"},
        {"code 3 over the empty repeat's 2", "Form", {1, 2, 0}, {}, opened + "box 'The two new values differ.' mode 0 panel open"},
        {"code 4: the new value is the current one", "Form", {1, 1, 1}, {}, opened + "box 'The new value is the current one.' mode 0 panel open"},
        {"code 0: the current value empty", "Form", {0, 2, 2}, {}, opened + "box 'Enter the current value.' mode 0 panel open"},
        {"valid", "Form", {1, 2, 2}, {"-62: 00 02 76 31 00 02 76 32"}, opened + "box (waiting) mode 1 panel closed"},
    });
}

// The joint action's record: the item of the record's kind takes it, else it joins the items,
// which are sorted by kind again (kinds: 10 and 12 are 10, 11 is 20, 13 is 40); no record (-1)
// changes nothing.
TEST_F(RingRequestTest, TheJointActionsRecordIsWornInPlaceOfItsKind)
{
    const struct
    {
        const char* name;
        int record;
        std::vector<int> worn;
        std::string expected;
    } cases[] = {
        {"the item of the kind swapped", 12, {11, 10, 13}, "11,12,13"},
        {"no item of the kind: added and sorted", 12, {11, 13}, "12,11,13"},
        {"nothing worn", 12, {}, "12"},
        {"no joint record", -1, {11, 10}, "11,10"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int record = c.record;
        EXPECT_EQ(RingProbeCall("PairItem", {&record, RingInts(c.worn)}), c.expected);
    }
}

// A joint request (58 in request mode) gives the record to the second character; when the
// first one resolves it, the second wears that record (the first holds no record of its own)
// and both are free again.
TEST_F(RingRequestTest, AJointRequestDressesTheSecondCharacterWithItsRecord)
{
    const struct
    {
        const char* name;
        int record;
        std::vector<int> worn;
        std::string expected;
    } cases[] = {
        {"the item of the kind swapped", 12, {11, 10}, "11,12 modes 0,0"},
        {"nothing of the kind: added and sorted", 10, {11}, "10,11 modes 0,0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int record = c.record;
        EXPECT_EQ(RingProbeCall("PairRequest", {&record, RingInts(c.worn)}), c.expected);
    }
}

// A quick item draws its icon centred once it has arrived; before that frame step / 3 of the
// ring's spinner, the step counting 0 .. 8 with the frame steps.
TEST_F(RingRequestTest, AQuickItemShowsItsIconOrTheSpinner)
{
    const struct
    {
        const char* name;
        int index, steps;
        std::string expected;
    } cases[] = {
        {"icon arrived", 0, 0, "region 0 0 6 7 0 10 20 3 step 0"},
        {"icon arrived, after steps", 0, 4, "region 0 0 6 7 0 10 20 3 step 4"},
        {"spinner frame 0", 1, 0, "region 0 0 S S 0 10 20 3 step 0"},
        {"spinner frame 0 at step 2", 1, 2, "region 0 0 S S 0 10 20 3 step 2"},
        {"spinner frame 1 at step 3", 1, 3, "region 0 S S S 0 10 20 3 step 3"},
        {"spinner frame 2 at step 8", 1, 8, "region 0 D S S 0 10 20 3 step 8"},
        {"spinner back to frame 0 after 9 steps", 1, 9, "region 0 0 S S 0 10 20 3 step 0"},
        {"spinner frame 1 after 13 steps", 1, 13, "region 0 S S S 0 10 20 3 step 4"},
    };
    // The host's display scale, from the spinner's frame size.
    int one = 1, zero = 0;
    const std::string probe = RingProbeCall("QuickIcon", {&one, &zero});
    int s = 0;
    ASSERT_EQ(std::sscanf(probe.c_str(), "region 0 0 %d", &s), 1) << probe;
    s /= 24;
    ASSERT_TRUE(s == 1 || s == 2) << probe;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string expected = c.expected;
        for (size_t at; (at = expected.find(" S")) != std::string::npos;)
            expected.replace(at, 2, " " + std::to_string(24 * s));
        for (size_t at; (at = expected.find(" D")) != std::string::npos;)
            expected.replace(at, 2, " " + std::to_string(48 * s));
        int index = c.index, steps = c.steps;
        EXPECT_EQ(RingProbeCall("QuickIcon", {&index, &steps}), expected);
    }
}
