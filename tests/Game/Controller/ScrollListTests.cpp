// The scroll list screen on the host level's controller (probe ScrollListProbe): list records
// of text and character entries, the own list under the default key, page keys answered from
// the cache, the row command on a second tap, the menu command's entries, the delete zone, the
// own list's opening and short or malformed records. The requests go through the shared
// builders to the game-server peer (tools/gamepeer, in this process) and are compared byte for
// byte with what the peer decoded, case by case (a separator frame ends each case).
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tests/Game/Controller/PeerCaseFrames.h"
#include "tools/gamepeer/GamePeer.h"

#include <string>
#include <vector>

namespace scroll_list_tests
{
using ScrollListTest = HostLevelTest;
using gamepeer::Body;
using gamepeer::Frame;

const int8_t kCaseSeparator = 127;

MonoClass* Probe() { return ProbeClass("ScrollListProbe"); }

std::string Text(MonoObject* result) { return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>"; }

std::string DefaultKey() { return Text(CallStatic(Probe(), "DefaultKey", {})); }

MonoArray* Ints(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// A list record: title, list id, kind, extra, the entries (already written), the actions.
std::vector<uint8_t> Record(const std::string& title, int id, int kind, int extra, int count, const std::vector<uint8_t>& entries,
                            const std::vector<std::pair<int, std::string>>& actions = {})
{
    Body body;
    body.String(title).Int(id).Byte(kind).Byte(extra).Short(count).Bytes(entries).Byte(static_cast<int>(actions.size()));
    for (const auto& action : actions)
        body.Byte(action.first).String(action.second);
    return body;
}

std::vector<uint8_t> TextEntry(int icon, const std::string& title, const std::string& text)
{
    return Body().Short(icon).String(title).String(text);
}

std::vector<uint8_t> CharacterEntry(const std::vector<int>& items, int id, int icon, const std::string& name, const std::string& line)
{
    Body body;
    body.Byte(static_cast<int>(items.size()));
    for (int item : items)
        body.Short(item);
    body.Int(id).Short(icon).String(name).String(line);
    return body;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Three characters of the own list: 41 "Ann", 42 "Bo" (no second line), 43 "Cy" with an icon.
std::vector<uint8_t> OwnRecord()
{
    return Record("Friends", 5, 1, 0, 3,
                  Join({CharacterEntry({11, 12}, 41, -1, "Ann", "at the lake"), CharacterEntry({}, 42, -1, "Bo", ""),
                        CharacterEntry({13}, 43, 7, "Cy", "fishing")}));
}

// Two text entries of list 9, extra 2.
std::vector<uint8_t> TextRecord(const std::vector<std::pair<int, std::string>>& actions = {})
{
    return Record("News", 9, 0, 2, 2, Join({TextEntry(3, "One", "first text"), TextEntry(-1, "Two", "second")}), actions);
}

// One case: the probe's case, key, record and arguments, the frames the peer must receive
// ("command: hex body"), what the probe reports and how many errors are logged.
struct ListCase
{
    const char* name;
    const char* probeCase;
    std::string key;
    std::vector<uint8_t> record;
    std::vector<int> arguments;
    std::vector<std::string> frames;
    std::string outcome;
    size_t errors = 0;
};

size_t Errors(const LogCapture& log)
{
    size_t n = 0;
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

// Runs the cases over one connection to a fresh peer and checks each case's frames, outcome
// and logged errors.
void RunListCases(const std::vector<ListCase>& cases)
{
    std::vector<std::string> outcomes;
    std::vector<size_t> errors;
    const auto runCases = [&] {
        for (const ListCase& c : cases)
        {
            LogCapture log;
            std::string raised;
            outcomes.push_back(Text(CallStatic(Probe(), "Run", {NewString(c.probeCase), NewString(c.key), NewByteArray(c.record), Ints(c.arguments)}, &raised)));
            EXPECT_EQ(raised, "") << c.name;
            errors.push_back(Errors(log));
        }
    };
    std::vector<std::vector<std::string>> caseFrames;
    if (!RunPeerCases(Probe(), kCaseSeparator, cases.size(), runCases, caseFrames))
        return;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const std::vector<std::string>& got = caseFrames[i];
        EXPECT_EQ(got, cases[i].frames);
        EXPECT_EQ(outcomes[i], cases[i].outcome);
        EXPECT_EQ(errors[i], cases[i].errors);
    }
}

const char* const kTextEntries = "[3 'One' 'first text' visible kind 1, -1 'Two' 'second' visible kind 1]";
const char* const kOwnEntries = "[41 'Ann' 'at the lake' icon -1 11 12, 42 'Bo' '' icon -1, 43 'Cy' 'fishing' icon 7 13]";
}  // namespace scroll_list_tests

using namespace scroll_list_tests;

// What a record shows: text entries in mode 5, characters in mode 6, the own list (mode 0)
// under the default key whatever its kind byte; a menu command only with actions; the row
// command of the own list talks to the entry, that of other lists selects it.
TEST_F(ScrollListTest, ARecordShowsItsEntriesItsMenuCommandAndItsRowCommand)
{
    const std::string own = DefaultKey();
    const std::string ownOutcome = std::string("mode 0 ") + kOwnEntries + " menu none row 'Talk' title 'Friends' current own 3";
    RunListCases({
        {"0 entries and 0 actions: an empty list, no menu command", "Load", "9-0-1", Record("Empty", 9, 0, 2, 0, {}), {}, {},
         "mode 5 [] menu none row 'Select' title 'Empty' current own none"},
        {"text entries", "Load", "9-0-1", TextRecord(), {}, {}, std::string("mode 5 ") + kTextEntries + " menu none row 'Select' title 'News' current own none"},
        {"text entries with actions: the menu command", "Load", "9-0-1", TextRecord({{4, "Buy"}}), {}, {},
         std::string("mode 5 ") + kTextEntries + " menu 'Menu' row 'Select' title 'News' current own none"},
        {"characters under another key: mode 6", "Load", "5-1-0", OwnRecord(), {}, {},
         std::string("mode 6 ") + kOwnEntries + " menu none row 'Select' title 'Friends' current own none"},
        {"characters under the default key: the own list", "Load", own, OwnRecord(), {}, {}, ownOutcome},
        {"kind 0 under the default key is still the own list", "Load", own, TextRecord(), {}, {},
         std::string("mode 0 ") + kTextEntries + " menu none row 'Talk' title 'News' current own 2"},
        {"0 entries and 0 actions under the default key", "Load", own, Record("Friends", 5, 3, 0, 0, {}), {}, {},
         "mode 0 [] menu none row 'Talk' title 'Friends' current own 0"},
    });
}

// -81 caches page keys (exactly two '-') and the own list's key: the page choice that asks for
// the same key is answered from the cache and sends nothing; other keys are shown but not
// cached, so their page choice asks again with -59 (list id, kind, index).
TEST_F(ScrollListTest, PageKeysAreAnsweredFromTheCacheOtherKeysAskAgain)
{
    const std::string shown = std::string("mode 5 ") + kTextEntries + " menu none row 'Select' title 'News' current own none";
    RunListCases({
        {"two '-': cached, the choice shows it again", "Page", "9-2-4", TextRecord(), {9, 2, 4}, {}, "cached True " + shown + " | again shown"},
        {"two '-', another page asked", "Page", "9-2-4", TextRecord(), {9, 2, 5}, {"-59: 00 00 00 09 02 05"}, "cached True " + shown + " | again not shown"},
        {"three '-': not cached, asked again", "Page", "9-2-4-1", TextRecord(), {9, 2, 4}, {"-59: 00 00 00 09 02 04"},
         "cached False " + shown + " | again not shown"},
        {"one '-': not cached", "Page", "9-2", TextRecord(), {9, 2, 4}, {"-59: 00 00 00 09 02 04"}, "cached False " + shown + " | again not shown"},
    });
}

// A tap on an entry that is not selected only selects it; a tap on the selected one runs the
// row command (-81 with list id, extra, selection and -1). The scroll view reports the entry
// under a pressing finger before it confirms the tap: the touch's tap compares with the
// selection before its first report.
TEST_F(ScrollListTest, TheFirstTapSelectsAndTheSecondRunsTheRowCommand)
{
    RunListCases({
        {"a tap on entry 1 selects it", "Taps", "9-0-1", TextRecord(), {1, 1}, {}, "selected 1"},
        {"a second tap on it runs the row command", "Taps", "9-0-1", TextRecord(), {1, 1, 1, 1}, {"-81: 00 00 00 09 02 00 01 FF"}, "selected 1 1"},
        {"the first entry is selected from the start", "Taps", "9-0-1", TextRecord(), {0, 1}, {"-81: 00 00 00 09 02 00 00 FF"}, "selected 0"},
        {"a press and the tap of the same touch only select", "Taps", "9-0-1", TextRecord(), {1, 0, 1, 0, 1, 1}, {}, "selected 1 1 1"},
        {"a second touch on it runs", "Taps", "9-0-1", TextRecord(), {1, 0, 1, 1, 1, 0, 1, 1}, {"-81: 00 00 00 09 02 00 01 FF"}, "selected 1 1 1 1"},
        {"a touch that moves on to another entry only selects", "Taps", "9-0-1", TextRecord(), {0, 0, 1, 0, 1, 1}, {}, "selected 0 1 1"},
        {"a tap past the entries leaves the selection", "Taps", "9-0-1", TextRecord(), {1, 1, 5, 1}, {}, "selected 1 1"},
    });
}

// The menu command's entries: refresh and delete mode first for the own list, then the
// record's actions in order, each sending -81 with its code for the selection.
TEST_F(ScrollListTest, TheMenuCommandListsTheActionsAndEachSendsItsCode)
{
    const std::string own = DefaultKey();
    const std::vector<std::pair<int, std::string>> actions = {{4, "Buy"}, {-2, "Sell"}};
    const std::vector<uint8_t> ownWithActions = Record("Friends", 5, 1, 3, 1, CharacterEntry({}, 41, -1, "Ann", ""), actions);
    RunListCases({
        {"another list: the actions only", "Menu", "9-0-1", TextRecord(actions), {1, 1}, {"-81: 00 00 00 09 02 00 01 FE"},
         "'Menu': 'Buy' 'Sell' | delete mode False"},
        {"the first action", "Menu", "9-0-1", TextRecord(actions), {0, 0}, {"-81: 00 00 00 09 02 00 00 04"}, "'Menu': 'Buy' 'Sell' | delete mode False"},
        {"the own list: refresh (-18) first", "Menu", own, ownWithActions, {0, 0}, {"-18:"}, "'Menu': 'Refresh' 'Delete' 'Buy' 'Sell' | delete mode False"},
        {"the own list: delete mode", "Menu", own, ownWithActions, {0, 1}, {}, "'Menu': 'Refresh' 'Delete' 'Buy' 'Sell' | delete mode True"},
        {"the own list: an action", "Menu", own, ownWithActions, {0, 3}, {"-81: 00 00 00 05 03 00 00 FE"},
         "'Menu': 'Refresh' 'Delete' 'Buy' 'Sell' | delete mode False"},
        {"no actions: no menu command", "Menu", "9-0-1", TextRecord(), {0, 0}, {}, "no menu"},
    });
}

// In delete mode a press in the strip 70 pixels wide at the rows' right edge is taken; its
// release inside the strip, less than 5 x scale lower or higher, asks to delete the row under
// it (scrolled rows counted); yes sends -20 with the character's id and drops the entry, no
// leaves delete mode. A move of 5 x scale or more, or a press left of the strip, asks nothing.
TEST_F(ScrollListTest, TheDeleteZoneAsksOnlyForATouchThatStaysPut)
{
    const int s = 1;  // the host level's display scale
    const std::string after = std::string("mode 0 ") + kOwnEntries + " menu none row 'Talk' title 'Friends' current own 3";
    const std::string gone = "mode 0 [41 'Ann' 'at the lake' icon -1 11 12, 43 'Cy' 'fishing' icon 7 13] menu none row 'Talk' title 'Friends' current own 2";
    const std::string firstGone = "mode 0 [42 'Bo' '' icon -1, 43 'Cy' 'fishing' icon 7 13] menu none row 'Talk' title 'Friends' current own 2";
    const std::string asked = "press taken asked True 'Delete this entry?' release taken | ";
    RunListCases({
        {"still, confirmed: -20 for row 1", "Delete", "", OwnRecord(), {10, 1, 0, 0, 1}, {"-20: 00 00 00 2A"}, asked + gone + " delete mode False"},
        {"moved 5 x s - 1 down, confirmed", "Delete", "", OwnRecord(), {10, 1, 5 * s - 1, 0, 1}, {"-20: 00 00 00 2A"}, asked + gone + " delete mode False"},
        {"moved 5 x s - 1 up, declined", "Delete", "", OwnRecord(), {10, 1, -(5 * s - 1), 0, 0}, {}, asked + after + " delete mode False"},
        {"moved 5 x s down: nothing asked", "Delete", "", OwnRecord(), {10, 1, 5 * s, 0, 1}, {},
         "press taken asked False release left | " + after + " delete mode True"},
        {"moved 5 x s up: nothing asked", "Delete", "", OwnRecord(), {10, 1, -5 * s, 0, 1}, {},
         "press taken asked False release left | " + after + " delete mode True"},
        {"scrolled by one row: the row under the touch", "Delete", "", OwnRecord(), {10, 2, 0, 60 * s, 1}, {"-20: 00 00 00 2B"},
         asked + "mode 0 [41 'Ann' 'at the lake' icon -1 11 12, 42 'Bo' '' icon -1] menu none row 'Talk' title 'Friends' current own 2 delete mode False"},
        {"row 0", "Delete", "", OwnRecord(), {69, 0, 0, 0, 1}, {"-20: 00 00 00 29"}, asked + firstGone + " delete mode False"},
        {"left of the strip: neither taken nor asked", "Delete", "", OwnRecord(), {-1, 1, 0, 0, 1}, {},
         "press left asked False release left | " + after + " delete mode True"},
    });
}

// The own list: while none is held opening it shows the waiting box and asks with -18 (also
// from the map screen's menu entry 1); once received it is shown from the cache over the
// screen it was opened from without asking, until ClearCache. Pick mode's row command asks for the
// picked character's farm under the waiting box.
TEST_F(ScrollListTest, TheOwnListIsAskedForOnceAndKeptUntilTheCacheIsCleared)
{
    const std::string shown = std::string("mode 0 ") + kOwnEntries;
    RunListCases({
        {"none held: asked", "OpenOwn", "", OwnRecord(), {0, 0, 0}, {"-18:"},
         "find 42 none | box (waiting) mode 0 [] menu none row none title '' not current own none pick False previous none"},
        {"none held, to pick: asked, the select command waits", "OpenOwn", "", OwnRecord(), {0, 1, 0}, {"-18:"},
         "find 42 none | box (waiting) mode 0 [] menu none row 'Select' title '' not current own none pick True previous none"},
        {"held: shown from the cache", "OpenOwn", "", OwnRecord(), {1, 0, 0}, {},
         "find 42 'Bo' | no box " + shown + " menu none row 'Talk' title 'Friends' current own 3 pick False previous recording"},
        {"held, to pick", "OpenOwn", "", OwnRecord(), {1, 1, 0}, {},
         "find 42 'Bo' | no box " + shown + " menu none row 'Select' title 'Friends' current own 3 pick True previous recording"},
        {"held, the cache cleared: asked again", "OpenOwn", "", OwnRecord(), {1, 0, 1}, {"-18:"},
         "find 42 'Bo' | box (waiting) mode 0 [] menu none row none title 'Friends' not current own none pick False previous recording"},
        {"picking a character asks for its farm under the waiting box", "PickRow", "", OwnRecord(), {2}, {"61: 00 00 00 2B"},
         "box (waiting)"},
        {"the map screen's menu entry 1", "MenuItem", "", {}, {1}, {"-18:"}, "box (waiting)"},
        {"the own list's row command opens the conversation with the selected character", "OwnRow", "", OwnRecord(), {1}, {},
         "conversation current, tab 42 'Bo' of 2 (the system tab first), returns to the screen under the list"},
        {"back: the map screen, the list dropped", "Back", "9-0-1", TextRecord(), {}, {}, "current map screen items null scroll view active False"},
    });
}

// A record that ends early or holds a negative length or count is logged once; what the read
// changed before the fault (the mode) stays, the entries, title and selection shown before stay.
TEST_F(ScrollListTest, AShortOrMalformedRecordIsLoggedAndKeepsWhatWasShown)
{
    const std::vector<uint8_t> good = TextRecord();
    const int n = static_cast<int>(good.size());
    const std::vector<uint8_t> characters = OwnRecord();
    const auto cut = [](std::vector<uint8_t> bytes, size_t length) {
        bytes.resize(length);
        return bytes;
    };
    const std::string kept = std::string(kTextEntries) + " menu none row 'Select' title 'kept' current own none selected 1";
    RunListCases({
        {"the second record whole", "LoadTwo", "9-0-1", Join({good, characters}), {n}, {},
         std::string("mode 6 ") + kOwnEntries + " menu none row 'Select' title 'Friends' current own none selected 0"},
        {"empty", "LoadTwo", "9-0-1", good, {n}, {}, "mode 5 " + kept, 1},
        {"inside the list id", "LoadTwo", "9-0-1", Join({good, cut(characters, 11)}), {n}, {}, "mode 5 " + kept, 1},
        {"inside the first character: the mode is already 6", "LoadTwo", "9-0-1", Join({good, cut(characters, 22)}), {n}, {}, "mode 6 " + kept, 1},
        {"before the action count of a record with none: read as 0", "LoadTwo", "9-0-1", Join({good, cut(characters, characters.size() - 1)}), {n}, {},
         std::string("mode 6 ") + kOwnEntries + " menu none row 'Select' title 'Friends' current own none selected 0"},
        {"inside an action", "LoadTwo", "9-0-1", Join({good, cut(TextRecord({{4, "Buy"}}), TextRecord({{4, "Buy"}}).size() - 5)}), {n}, {},
         "mode 5 " + kept, 1},
        {"a negative title length", "LoadTwo", "9-0-1", Join({good, Body().Short(-2).Int(1)}), {n}, {}, "mode 5 " + kept, 1},
        {"a negative action count", "LoadTwo", "9-0-1", Join({good, Body().String("x").Int(1).Byte(1).Byte(0).Short(0).Byte(-1)}), {n}, {}, "mode 6 " + kept, 1},
    });
}
