// The in-game actions and list rows on the host level's controller (probe ActionRowProbe). The
// actions' requests go through the shared builders over the shared transport to the game-server
// peer (tools/gamepeer, in this process) and are compared byte for byte with what the peer
// decoded, case by case (a separator frame ends each case); the rows' icons are checked on a
// recording surface, their description lines as the grid screen's update leaves them.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tests/Game/Controller/PeerCaseFrames.h"
#include "tools/gamepeer/GamePeer.h"

namespace ActionRowCases
{
using ActionRowTest = HostLevelTest;
using gamepeer::Frame;

const int8_t kCaseSeparator = 127;

MonoArray* IntArray(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::string Text(MonoObject* result) { return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>"; }

// One action case: the probe's case and arguments, the frames the peer must receive ("command:
// hex body") and what the probe reports afterwards.
struct ActionCase
{
    const char* name;
    const char* probeCase;
    std::vector<int> arguments;
    std::vector<std::string> frames;
    std::string outcome;
};

// Runs the cases over one connection to a fresh peer and checks each case's frames and outcome.
void RunActionCases(const std::vector<ActionCase>& cases)
{
    MonoClass* probe = ProbeClass("ActionRowProbe");
    std::vector<std::string> outcomes;
    const auto runCases = [&] {
        for (const ActionCase& c : cases)
        {
            std::string raised;
            outcomes.push_back(Text(CallStatic(probe, "Run", {NewString(c.probeCase), IntArray(c.arguments)}, &raised)));
            EXPECT_EQ(raised, "") << c.name;
        }
    };
    std::vector<std::vector<std::string>> caseFrames;
    if (!RunPeerCases(probe, kCaseSeparator, cases.size(), runCases, caseFrames))
        return;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const std::vector<std::string>& got = caseFrames[i];
        EXPECT_EQ(got, cases[i].frames);
        EXPECT_EQ(outcomes[i], cases[i].outcome);
    }
}

// The ring menu's codes without an action: 6 asks for the player's lists (-47 with the player's
// id) for the map screen's own view, 3 opens the six actions on the selected character (nothing
// without one), 8 opens the trader list (its rows: ItemListTests), the codes of operations still
// to come name them, the rest do nothing.
TEST_F(ActionRowTest, TheRingMenusCodesSendOrOpenWhatTheyName)
{
    RunActionCases({
        {"6: the player's lists", "RingCode", {0, 6}, {"-47: 00 00 00 07"}, "no box ring False lists False"},
        {"3 without a selection", "RingCode", {0, 3}, {}, "no box ring False lists True"},
        {"3 on a selected character", "RingCode", {1, 3}, {}, "no box ring True entries 6 lists True"},
        {"4 does nothing", "RingCode", {1, 4}, {}, "no box ring False lists True"},
        {"8 opens the trader list", "RingCode", {1, 8}, {}, "no box ring False lists True"},
    });
}

// The dressed preview copies the player's items, the one of the record's kind taking the record,
// else the record added; it faces the lead direction and the player's own items stay.
TEST_F(ActionRowTest, TheDressedPreviewSwapsTheItemOfTheRecordsKind)
{
    const struct
    {
        const char* name;
        std::vector<int> worn;  // the player's item ids, then the record
        std::string expected;
    } cases[] = {
        {"no item of the kind: added", {11, 12, 10}, "11 12 10 facing 0 | player 11 12"},
        {"the item of the kind swapped", {10, 11, 5}, "5 11 facing 0 | player 10 11"},
        {"nothing worn", {12}, "12 facing 0 | player"},
        {"an item the cache does not know is kept", {999, 12, 12}, "999 12 facing 0 | player 999 12"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string raised;
        MonoObject* result = CallStatic(ProbeClass("ActionRowProbe"), "Dress", {IntArray(c.worn)}, &raised);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(Text(result), c.expected);
    }
}

// A probe call whose strings are the cases' arguments and result.
struct RowCase
{
    const char* name;
    std::string probeCase;
    int number;
    std::vector<int> arguments;
    std::string expected;
};

void RunRowCases(const char* method, const std::vector<RowCase>& cases)
{
    for (const RowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int number = c.number;
        std::string raised;
        MonoObject* result = CallStatic(ProbeClass("ActionRowProbe"), method, {NewString(c.probeCase.c_str()), &number, IntArray(c.arguments)}, &raised);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(Text(result), c.expected);
    }
}
}

using namespace ActionRowCases;

// The menu entries: -83 carries the entry's code and the selected object (-1 with nothing
// selected); the main menu's entries in mode 0 send -61 with their position instead.
TEST_F(ActionRowTest, MenuEntriesSendTheirCodeForTheSelectedObjectOrMinusOne)
{
    RunActionCases({
        {"sub-menu entry, nothing selected", "SubMenu", {0, 300}, {"-83: 01 2C FF FF FF FF"}, "no box"},
        {"sub-menu entry, 42 selected", "SubMenu", {1, 300}, {"-83: 01 2C 00 00 00 2A"}, "no box"},
        {"main-menu entry, mode 0", "MainMenu", {0, 3, 1, 300}, {"-61: 00 00 00 03"}, "no box"},
        {"main-menu entry, mode 1", "MainMenu", {1, 3, 1, 300}, {"-83: 01 2C 00 00 00 2A"}, "no box"},
        {"main-menu entry, mode 2, nothing selected", "MainMenu", {2, 3, 0, 300}, {"-83: 01 2C FF FF FF FF"}, "no box"},
        {"listed entry, nothing selected", "Listed", {0, 7}, {"-83: 00 07 FF FF FF FF"}, "no box"},
        {"listed entry, 42 selected", "Listed", {1, 7}, {"-83: 00 07 00 00 00 2A"}, "no box"},
    });
}

// Purchases and trader rows need a selected object (nothing without one); the trader's second
// page sends 59 for page 1, or for page 0 only while the
// map's mode flag is -1; the map's purchase is -24; the shop list asks first, then -38 and the
// wait; choosing a trader record or a preview record opens a buy menu still to come.
TEST_F(ActionRowTest, PurchasesNeedTheirSelectionAndSendTheirFields)
{
    RunActionCases({
        {"currency 2 for 42", "BuyWithCurrency", {1, 2}, {"58: 00 00 00 2A 00 05 02"}, "no box"},
        {"currency 1, nothing selected", "BuyWithCurrency", {0, 1}, {}, "no box"},
        {"trader page 1", "TraderPage", {1, 102, 0, 1}, {"59: 00 00 00 2A 00 66"}, "no box"},
        {"trader page 0", "TraderPage", {0, 0, 0, 1}, {}, "no box"},
        {"trader page 0, mode flag -1", "TraderPage", {0, 0, -1, 1}, {"59: 00 00 00 2A 00 00"}, "no box"},
        {"trader page 1, nothing selected", "TraderPage", {1, 102, 0, 0}, {}, "no box"},
        {"map purchase", "MapBuy", {300, 2}, {"-24: 01 2C 02"}, "no box"},
        {"shop offer, confirmed", "ShopList", {300, 1}, {"-38: 01 2C"}, "box 'Buy this?' mode 0 then box (waiting) mode 1"},
        {"shop offer, not confirmed", "ShopList", {300, 0}, {}, "box 'Buy this?' mode 0 then box 'Buy this?' mode 0"},
        {"trader record, nothing selected", "ShopItemChoose", {5}, {}, "no box"},
        {"trader record, selected", "ShopItemChoose", {5, 1}, {}, "box 'It costs 120 coins. Pay?' mode 0"},
        {"trader record unknown to the cache", "ShopItemChoose", {999, 1}, {}, "no box"},
        {"preview record", "RecordBuyMenu", {5}, {}, "box 'It costs 120 coins. Pay?' mode 0"},
    });
}

// The player's own actions: a shortcut reports the position (54) and sends its code (57) unless
// the player stands in state 2; the action ring sends its code + 100, the neutral pose 4 for the
// first entry.
TEST_F(ActionRowTest, ShortcutsAndTheActionRingSendThePlayersCodes)
{
    RunActionCases({
        {"shortcut 3", "Shortcut", {0, 3}, {"54: 00 64 00 64 02", "57: 03"}, "action 4"},
        {"shortcut in state 2", "Shortcut", {2, 3}, {}, "action 4"},
        {"action ring, first entry", "ActionMenu", {0, 5}, {"57: 68"}, "action 4"},
        {"action ring, entry 3", "ActionMenu", {3, 6}, {"57: 6A"}, "action 6"},
    });
}

// Answers to the server: the invitation (-68 with 1 and the wait), the request's two options
// (-19 with true and the confirmation, or false), the question box's answers (-77), the stats
// reset after its prompt (-53 with 0 and the wait), the exchange text (-78, the box closes), and
// the three commands that do nothing (the box stays).
TEST_F(ActionRowTest, AnswersSendTheirFieldsInOrder)
{
    RunActionCases({
        {"invitation", "Invite", {42}, {"-68: 01 00 00 00 2A"}, "box (waiting) mode 1"},
        {"request accepted", "Request", {0, 1}, {"-19: 00 00 00 2A 01"}, "box 'Requests accepted: Ann is now on your list.' mode 0"},
        {"request declined", "Request", {0, 0}, {"-19: 00 00 00 2A 00"}, "no box"},
        {"request accepted with the scroll list made", "Request", {1, 1}, {"-19: 00 00 00 2A 01"}, "box 'Requests accepted: Ann is now on your list.' mode 0"},
        {"question", "Question", {1234, -2, 1}, {"-77: 00 00 04 D2 FE 01"}, "no box"},
        {"stats reset, confirmed", "StatsReset", {1}, {"-53: 00"}, "box 'Reset the stats?' mode 0 then box (waiting) mode 1"},
        {"stats reset, not confirmed", "StatsReset", {0}, {}, "box 'Reset the stats?' mode 0 then box 'Reset the stats?' mode 0"},
        {"exchange text", "ExchangeOption", {9, 3, 2}, {"-78: 00 00 00 09 03 00 02"}, "no box"},
        {"the three empty actions", "NoActions", {}, {}, "box 'Kept' mode 0"},
    });
}

// Exchange records: kind 99 asks and opens the wheel for the (resolved) record and never sends
// -78; without a list the buy menu opens; otherwise the list's prompt and its confirm's -78.
TEST_F(ActionRowTest, AnExchangeRecordOfKindNinetyNineOpensTheWheelAndNeverSendsMinus78)
{
    RunActionCases({
        {"kind 99", "ExchangeEntry", {99, 9, 5, 5, 1}, {}, "box 'Spin the wheel for this prize?' mode 0 then wheel for 5"},
        {"kind 99, a placeholder resolved by its id", "ExchangeEntry", {99, 9, 0, 5, 1}, {}, "box 'Spin the wheel for this prize?' mode 0 then wheel for 5"},
        {"no list", "ExchangeEntry", {3, -1, 5, 5, 0}, {}, "box 'It costs 120 coins. Pay?' mode 0"},
        {"list 9, confirmed", "ExchangeEntry", {3, 9, 5, 5, 1}, {"-78: 00 00 00 09 03 00 04"}, "box 'Trade?' mode 0 then no wheel"},
        {"list 9, not confirmed", "ExchangeEntry", {3, 9, 5, 5, 0}, {}, "box 'Trade?' mode 0"},
    });
}

// Discarding: the page's shown entries (10, 12, 13; 11 is of kind 40) are what the selection
// indexes; a stale selection does nothing, a milestone (12, kind 20) only for holder kind 1. The
// confirm sends -36, drops the entry from both lists and shows the source screen again (the
// other in-game screen, the ring menu's player lists while the ring waits for them, else the
// collection list).
TEST_F(ActionRowTest, DiscardingTakesTheShownEntryAndAStaleIndexDoesNothing)
{
    RunActionCases({
        {"first shown entry", "Discard", {0, 0, 1, 1}, {"-36: 00 0A 00"}, "box 'Throw this item away?' mode 0 items 11,12,13 visible 12,13 shown again"},
        {"stale index", "Discard", {3, 0, 1, 1}, {}, "no box items 10,11,12,13"},
        {"milestone, holder kind 0", "Discard", {1, 0, 1, 1}, {}, "no box items 10,11,12,13"},
        {"milestone, holder kind 1", "Discard", {1, 1, 1, 1}, {"-36: 00 0C 01"}, "box 'Throw this item away?' mode 0 items 10,11,13 visible 10,13 shown again"},
        {"last shown entry, the inventory list", "Discard", {2, 0, 0, 1}, {"-36: 00 0D 00"}, "box 'Throw this item away?' mode 0 items 10,11,12 visible 10,12 shown again on the lists 'Collection', 'Wearing'"},
        {"last shown entry, the ring's lists", "Discard", {2, 0, 0, 1, 1}, {"-36: 00 0D 00"}, "box 'Throw this item away?' mode 0 items 10,11,12 visible 10,12 shown again on the lists 'Wearing', 'Stored'"},
        {"not confirmed", "Discard", {0, 0, 1, 0}, {}, "box 'Throw this item away?' mode 0 items 10,11,12,13"},
    });
}

// Using an item: only the player's own, no milestone in mode 0; mode 2 and 3 are -89 with 1 or
// 0, the index and the record, the others -48 with the record and the mode; then the wait.
TEST_F(ActionRowTest, UsingAnItemSendsItsModesRequest)
{
    RunActionCases({
        {"mode 0", "Use", {1, 0, 10, 2, 1}, {"-48: 00 0A 00"}, "box 'Wear this item?' mode 0 then box (waiting) mode 1"},
        {"mode 1", "Use", {1, 1, 10, 2, 1}, {"-48: 00 0A 01"}, "box 'Use this item?' mode 0 then box (waiting) mode 1"},
        {"mode 2", "Use", {1, 2, 10, 2, 1}, {"-89: 01 00 02 00 0A"}, "box 'Put this item in the store?' mode 0 then box (waiting) mode 1"},
        {"mode 3", "Use", {1, 3, 10, 2, 1}, {"-89: 00 00 02 00 0A"}, "box 'Take this item from the store?' mode 0 then box (waiting) mode 1"},
        {"another holder", "Use", {0, 1, 10, 2, 1}, {}, "no box then no box"},
        {"milestone, mode 0", "Use", {1, 0, 12, 2, 1}, {}, "no box then no box"},
        {"milestone, mode 1", "Use", {1, 1, 12, 2, 1}, {"-48: 00 0C 01"}, "box 'Use this item?' mode 0 then box (waiting) mode 1"},
    });
}

// The three-field form (0 an empty field, n the text "vn"): the last matching check names the
// error (an empty field its index, different new values 3, a filled current value equal to the
// new one 4) and nothing goes out; a valid form sends -62 with the current and the new value,
// waits and closes its panel.
TEST_F(ActionRowTest, TheThreeFieldFormReportsTheLastMatchingCheck)
{
    RunActionCases({
        {"all empty: the last empty field", "Form", {0, 0, 0}, {}, "box 'Repeat the new value.' mode 0 panel open"},
        {"current empty, new values differ", "Form", {0, 1, 2}, {}, "box 'The two new values differ.' mode 0 panel open"},
        {"current equals new, repeat differs", "Form", {1, 1, 2}, {}, "box 'The new value is the current one.' mode 0 panel open"},
        {"repeat empty", "Form", {1, 2, 0}, {}, "box 'The two new values differ.' mode 0 panel open"},
        {"current empty", "Form", {0, 1, 1}, {}, "box 'Enter the current value.' mode 0 panel open"},
        {"both new values empty", "Form", {1, 0, 0}, {}, "box 'Repeat the new value.' mode 0 panel open"},
        {"valid", "Form", {1, 2, 2}, {"-62: 00 02 76 31 00 02 76 32"}, "box (waiting) mode 1 panel closed"},
    });
}

// Ring icons: the shortcut sheet has two columns of n frames, so frame n is the first cell of
// the second column (the ring's coded entries read it the same way); the action ring draws the body record and the action's record at their
// first offsets from (x + 2, y + 21 + 20 at scale 2). Cells of 10 x 12, the point (10, 20).
TEST_F(ActionRowTest, RingIconsDrawTheirCells)
{
    RunRowCases("Draw", {
        {"shortcut frame 2 of 4", "Shortcut", 1, {2, 4}, "region 0 24 10 12 0 10 20 3"},
        {"shortcut frame 3 of 4", "Shortcut", 1, {3, 4}, "region 0 36 10 12 0 10 20 3"},
        {"shortcut frame 4 = n", "Shortcut", 1, {4, 4}, "region 10 0 10 12 0 10 20 3"},
        {"shortcut frame 7 of 4", "Shortcut", 1, {7, 4}, "region 10 36 10 12 0 10 20 3"},
        {"shortcut frame 7 of 8", "Shortcut", 1, {7, 8}, "region 0 84 10 12 0 10 20 3"},
        {"ring icon 2 of 4", "RingIcon", 1, {2, 4}, "region 0 24 10 12 0 10 20 3"},
        {"ring icon 4 = n: second column, untransformed", "RingIcon", 1, {4, 4}, "region 10 0 10 12 0 10 20 3"},
        {"ring icon 13 of 12", "RingIcon", 1, {13, 12}, "region 10 12 10 12 0 10 20 3"},
        {"action ring, scale 1", "ActionMenu", 1, {5}, "region 0 0 4 5 0 14 38 0 | region 0 0 4 5 0 14 38 0"},
        {"action ring, scale 2", "ActionMenu", 2, {5}, "region 0 0 8 10 0 16 55 0 | region 0 0 8 10 0 16 55 0"},
        {"action ring, no record for the code", "ActionMenu", 1, {3}, "region 0 0 4 5 0 14 38 0"},
        {"listed entry's icon on its point", "ListedIcon", 1, {3}, "region 0 0 6 7 0 10 20 3"},
    });
}

// The inventory row's wear bar under a cell at (10, 20): the background, then the filled width
// (c - 6) - (c - 6) x wear / 100 in whole 6 x scale tiles and one end tile when it is wider than
// a tile; the grid rows' records at the cell centre (offset by their first offsets).
TEST_F(ActionRowTest, GridRowsDrawTheirRecordsAndTheWearBar)
{
    const std::string bar1 = "colour 0C4439 | fill 13 57 39 6";
    auto tile1 = [](int x) { return " | region 0 0 6 6 0 " + std::to_string(x) + " 57 0"; };
    auto tile2 = [](int x) { return " | region 0 0 12 12 0 " + std::to_string(x) + " 96 0"; };
    RunRowCases("Draw", {
        {"wear 0", "InventoryBar", 1, {0}, bar1 + tile1(13) + tile1(19) + tile1(25) + tile1(31) + tile1(37) + tile1(43) + tile1(46)},
        {"wear 100: the background only", "InventoryBar", 1, {100}, bar1},
        {"wear 50", "InventoryBar", 1, {50}, bar1 + tile1(13) + tile1(19) + tile1(25) + tile1(27)},
        {"wear 90: narrower than a tile", "InventoryBar", 1, {90}, bar1},
        {"wear 0, scale 2", "InventoryBar", 2, {0},
         "colour 0C4439 | fill 13 96 84 12" + tile2(13) + tile2(25) + tile2(37) + tile2(49) + tile2(61) + tile2(73) + tile2(85) + tile2(85)},
        {"inventory record", "InventoryRecord", 1, {10}, "region 0 0 4 5 0 34 39 3 | colour 0C4439 | fill 13 57 39 6"},
        {"trader record", "ShopRecord", 1, {5}, "region 0 0 4 5 0 34 39 3"},
        {"frame row 1", "PricedFrame", 1, {1}, "region 0 8 8 8 0 32 42 3"},
        {"frame row past the sheet", "PricedFrame", 1, {3}, "nothing"},
        {"exchange placeholder resolved", "ExchangeRecord", 1, {0, 5}, "region 0 0 4 5 0 34 39 3"},
        {"exchange placeholder unresolved", "ExchangeRecord", 1, {0, 6}, "nothing"},
        {"preview record", "PreviewRecord", 1, {5}, "region 0 0 4 5 0 34 39 3"},
        {"shop offer's icon", "ShopList", 1, {3}, "region 0 0 6 7 0 32 42 3"},
        {"shop offer's icon not arrived: nothing asked", "ShopList", 1, {4}, "nothing"},
        {"exchange text's icon", "ExchangeText", 1, {3}, "region 0 0 6 7 0 32 42 3"},
        {"frame row at scale 2", "PricedFrame", 2, {1}, "region 0 8 8 8 0 55 65 3"},
    });
}

// The stats page: six bars a seventh of (300 - 20 - 2 x 5) apart from half a row less half the
// bar picture's height, at the page's centre + 7; values 5, 0, 1, 4, 2, 3, the first label with
// byte 6.
TEST_F(ActionRowTest, TheStatsPageDrawsSixBarsInItsOrder)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("ActionRowProbe"), "Stats", {IntArray({10, 20, 30, 40, 50, 60, 7})}, &raised);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(Text(result), "bar 'Level 7' 107 14 60 | bar 'Strength' 107 52 10 | bar 'Speed' 107 90 20 | bar 'Luck' 107 128 50 | "
                            "bar 'Charm' 107 166 30 | bar 'Wisdom' 107 204 40");
}

// The character card's lines, 20 x scale apart from 70 x scale, centred on the page's middle
// (100): the player's level line only with a stat byte above 0; another character's level and
// skill lines (the second part only above 0); the money line left of the centre by the amount's
// width ("900", 18) + 60; a second amount's line is still to come.
TEST_F(ActionRowTest, TheCharacterCardWritesItsLines)
{
    RunRowCases("Card", {
        {"own, level 5 / 40", "own", 1, {5, 40, 0, 0, -1}, "Name: Me@100,70,2 | Level: 5 / 40%@100,90,2 || money 22 110"},
        {"own, no level bytes", "own", 1, {0, 0, 0, 0, -1}, "Name: Me@100,70,2 || money 22 90"},
        {"own, scale 2", "own", 2, {5, 40, 0, 0, -1}, "Name: Me@100,140,2 | Level: 5 / 40%@100,180,2 || money 22 220"},
        {"another character", "other", 1, {12, 0, 3, 50, -1}, "Name: Ann@100,70,2 | Level: 12@100,90,2 | Skill: 3 / 50%@100,110,2 || money 22 130"},
        {"a second amount", "own", 1, {0, 0, 0, 0, 250}, "Name: Me@100,70,2 | Savings: 250 coins@0,110,0 || money 22 90"},
    });
}

// The description lines after one grid update (selection, lines wanted, the rows' values): the
// selected row replaces the lines; nothing changes when lines are not wanted or no row is
// selected.
TEST_F(ActionRowTest, TheSelectedRowFillsTheDescription)
{
    const std::string balance = "You have: 900<unit>";
    RunRowCases("Details", {
        {"trader, second row", "ShopRecord", 1, {1, 10, 5}, "Lamp|120<unit>|Level: 3|" + balance + " wanted False"},
        {"trader, kind 20 prefix", "ShopRecord", 0, {1, 12, 5}, "[Clothes] Coat|10<unit>|Level: 1|" + balance + " wanted False"},
        {"trader, lines not wanted", "ShopRecord", 1, {0, 10, 5}, "old wanted False"},
        {"trader, selection past the rows", "ShopRecord", 5, {1, 10, 5}, "old wanted True"},
        {"frame row after 3 rows", "PricedFrame", 4, {1, 3}, "Name: Large frame|Price: 80<unit>|" + balance + " wanted False"},
        {"frame row before its page", "PricedFrame", 1, {1, 3}, "old wanted True"},
        {"inventory, linked level", "Inventory", 0, {1, 13, 30, 1, 1}, "Lamp copy|Condition: 70%|Gift|Stock: 3 wanted False"},
        {"inventory, own level", "Inventory", 0, {1, 12, 0, 0, 1}, "[Clothes] Coat|Condition: 100%|Stock: 1 wanted False"},
        {"inventory, never listed", "Inventory", 0, {1, 14, 10, 0, 1}, "Unlisted|Condition: 90% wanted False"},
        {"inventory, mode 0", "Inventory", 0, {1, 10, 0, 0, 0}, "Cap|Condition: 100%|Stock: Harbour wanted False"},
        {"inventory, mode 0, a record without an object kind", "Inventory", 0, {1, 12, 0, 0, 0}, "[Clothes] Coat|Condition: 100%|Stock:  wanted False"},
        {"exchange, placeholder resolved", "ExchangeRecord", 0, {1, 0, 5, -1}, "Lamp|120<unit>|Level: 3|" + balance + " wanted False"},
        {"exchange, with a choice", "ExchangeRecord", 0, {1, 5, 5, 0}, "Lamp|Level: 3|" + balance + " wanted False"},
        {"exchange, linked record", "ExchangeRecord", 0, {1, 13, 13, -1}, "Lamp copy|10<unit>|" + balance + " wanted False"},
        {"exchange, unresolved placeholder", "ExchangeRecord", 0, {1, 0, 6, -1}, "old wanted True"},
        {"shop offer", "ShopList", 0, {1}, "Flowers|Price: 250<unit>|Your balance: 900<unit> wanted False"},
        {"exchange text", "ExchangeText", 1, {1}, "Second wanted False"},
        {"preview record", "PreviewRecord", 0, {1, 5}, "Lamp|120<unit>|From: Market|Level: 0 wanted False"},
    });
}
