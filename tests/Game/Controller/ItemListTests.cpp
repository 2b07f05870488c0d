// The in-game lists on the host level's controller (probe ItemListProbe): each case opens a list
// on the grid screen, directly, through the ring menu's and the main menu's codes or through a
// server message handed to the dispatcher, and the probe reports what the grid screen holds
// (titles, layout, every page's rows with their labels and values, the fallback rows, the tab
// commands). Requests go through the shared builders to the game-server peer (tools/gamepeer, in
// this process) and are compared byte for byte, case by case (a separator frame ends each case).
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tests/Game/Controller/PeerCaseFrames.h"
#include "tools/gamepeer/GamePeer.h"

namespace ItemListCases
{
using ItemListTest = HostLevelTest;
using gamepeer::Frame;

const int8_t kListSeparator = 127;

MonoArray* ListArguments(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::string ListText(MonoObject* result) { return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>"; }

// One case: the probe's case and arguments, what the probe reports and the frames the peer must
// receive ("command: hex body").
struct ListCase
{
    const char* name;
    const char* probeCase;
    std::vector<int> arguments;
    std::string shown;
    std::vector<std::string> frames;
};

// Runs the cases over one connection to a fresh peer and checks each case's report and frames.
void RunListCases(const std::vector<ListCase>& cases)
{
    MonoClass* probe = ProbeClass("ItemListProbe");
    std::vector<std::string> reports;
    const auto runCases = [&] {
        for (const ListCase& c : cases)
        {
            std::string raised;
            reports.push_back(ListText(CallStatic(probe, "Run", {NewString(c.probeCase), ListArguments(c.arguments)}, &raised)));
            EXPECT_EQ(raised, "") << c.name;
        }
    };
    std::vector<std::vector<std::string>> caseFrames;
    if (!RunPeerCases(probe, kListSeparator, cases.size(), runCases, caseFrames))
        return;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const std::vector<std::string>& got = caseFrames[i];
        EXPECT_EQ(reports[i], cases[i].shown);
        EXPECT_EQ(got, cases[i].frames);
    }
}
}

using namespace ItemListCases;

// The trader list: nothing without a selected character; the goods of categories 8 and 3 that are
// priced, listed (link not -2 nor below -1) and of variant 0 or the character's (a record linked
// to record 5 takes record 5's variant); then the two frame rows, counted after the goods. Tapped:
// the frame row of page 1 sends 59 for the selected character, a record opens its buy menu.
TEST_F(ItemListTest, TheTraderListHoldsTheSelectedCharactersGoodsAndTheTwoFrameRows)
{
    const auto frames = [](int count) {
        const std::string n = std::to_string(count);
        return "frame 'Buy' k0 $50 +" + n + " page 0/0; frame 'Buy' k1 $100 +" + n + " page 1/102]";
    };
    RunListCases({
        {"nothing selected", "Trader", {0, 2}, "current GameScreen", {}},
        {"variant 2: variant 1 and record 5's variant hidden", "Trader", {1, 2},
         "list 'Trader' paged tab 0 | page 0 [shop 'Buy' r1 #0 choose 1; shop 'Buy' r3 #1 choose 3; " + frames(2), {}},
        {"variant 1: the record linked to 5 shown", "Trader", {1, 1},
         "list 'Trader' paged tab 0 | page 0 [shop 'Buy' r1 #0 choose 1; shop 'Buy' r2 #1 choose 2; shop 'Buy' r6 #2 choose 6; " + frames(3), {}},
        {"variant 0: only variant 0", "Trader", {1, 0}, "list 'Trader' paged tab 0 | page 0 [shop 'Buy' r1 #0 choose 1; " + frames(1), {}},
        {"ring code 8, the second frame row tapped", "TraderTap", {2, 3}, "no box", {"59: 00 00 00 2A 00 66"}},
        {"ring code 8, the first frame row tapped", "TraderTap", {2, 2}, "no box", {}},
        {"ring code 8, a record tapped", "TraderTap", {2, 0}, "box 'It costs 10 coins. Pay?'", {}},
    });
}

// The player's lists: the collection list (the stored list in mode 1, then the worn items without
// kind 30; each page with its discard command) opens on -47 unless the ring menu waits for the
// reply, which shows the worn items first; with the ring menu current nothing opens, and the
// reply is kept either way.
TEST_F(ItemListTest, ThePlayersListsOpenOnTheReplyUnlessTheRingIsCurrent)
{
    const std::string stored = "[item 'Use' 5x30 #0 m1 use 0/1/7; item 'Use' 10x60 #1 m1 use 1/1/7]";
    const std::string worn = "[item - 1x20 #0 m0 use 0/0/7]";
    const std::string discardStored = "discard 'Discard' 5x30,10x60 1/0";
    const std::string discardWorn = "discard 'Discard' 1x20,15x0 0/0";
    const std::string collection = "list 'Collection','Wearing' compact wide paged tab 0 | page 0 " + stored + " | page 1 " + worn + " | command 0 " +
                                   discardStored + " | command 1 " + discardWorn;
    const std::string playerLists = "list 'Wearing','Stored' compact wide paged tab 0 | page 0 " + worn + " | page 1 " + stored + " | command 0 " +
                                    discardWorn + " | command 1 " + discardStored;
    RunListCases({
        {"the collection list", "Collection", {0, 1}, collection, {}},
        {"the collection list while the ring is current", "Collection", {1, 1}, "current RadialMenuScreen", {}},
        {"-47 for the map screen", "M47", {0, 0}, collection + " | reply 5x30,10x60", {}},
        {"-47 the ring waits for", "M47", {1, 0}, playerLists + " | reply 5x30,10x60", {}},
        {"-47 the ring waits for while it is current", "M47", {1, 1}, "current RadialMenuScreen | reply 5x30,10x60", {}},
    });
}

// The character sheet: the card and the stats row as the pages' fallbacks; another character's
// sheet compares its stats and shows its items (not kind 40, not unknown ones) on a third page.
// The main menu's entry 3 opens the player's with the player's stats, -22 another character's
// with the message's record (the box closes); with the ring menu current neither opens. The
// ring's code 15 opens the stats page alone.
TEST_F(ItemListTest, TheCharacterSheetAndTheStatsPage)
{
    const auto own = [](int b6) {
        return "list 'Character','Stats' compact paged tab 0 | page 0 none | page 1 none | fallbacks [card - c7 'Money: 900 / 0 points' measured "
               "companion none no action; stats - b6=" + std::to_string(b6) + " no action]";
    };
    const auto ann = [](int b6) {
        return "list 'Character','Stats','Character' compact paged tab 0 | page 0 none | page 1 none | page 2 [item - 11x40 #0 m0 use 0/0/42] | "
               "fallbacks [card - c42 'Money: 55 / 3 points' measured companion none no action; stats 'Compare' b6=" + std::to_string(b6) + " reset]";
    };
    RunListCases({
        {"the player's sheet", "Sheet", {0, 5}, own(5), {}},
        {"another character's sheet", "Sheet", {1, 5}, ann(5), {}},
        {"main menu entry 3", "MainMenu3", {0}, own(11), {}},
        {"main menu entry 3 while the ring is current", "MainMenu3", {1}, "current RadialMenuScreen", {}},
        {"-22 for Ann", "M22", {42, 0}, ann(21) + " | no box", {}},
        {"-22 for Ann while the ring is current", "M22", {42, 1}, "current RadialMenuScreen | no box", {}},
        {"-22 for a character not on the map", "M22", {99, 0}, "current GameScreen | no box", {}},
        {"ring code 15", "Ring15", {}, "list 'Stats' compact paged tab 0 | page 0 none | fallbacks [stats - b6=11 no action]", {}},
    });
}

// The catalogue: the keyed entries of the category as shop offers (an empty page for a category
// without any); a tapped offer asks, and the confirm sends -38 with its id.
TEST_F(ItemListTest, TheCatalogueOffersTheKeyedEntriesOfItsCategory)
{
    RunListCases({
        {"category 5", "Catalogue", {5},
         "list 'Goods' paged tab 0 | page 0 [offer 'Choose' 301 'Lamp' 120/0 icon 3 #0 choose; offer 'Choose' 303 'Oil' 7/0 icon 5 #1 choose]", {}},
        {"a category without entries", "Catalogue", {9}, "list 'Goods' paged tab 0 | page 0 []", {}},
        {"the second offer tapped and confirmed", "CatalogueTap", {5, 1, 1}, "box 'Buy this?' then box (waiting)", {"-38: 01 2F"}},
    });
}

// The preview list of the pending sub-area: 1 and 6 page hats and clothes, 2 and 7 shoes and
// looks, others one page; only the sub-area's priced records of the character's variant or 0.
// The preview wears copies of the character's items with its variant; the box closes.
TEST_F(ItemListTest, ThePreviewListPagesTheSubAreasRecordsByKind)
{
    const auto preview = [](int variant) { return " | no box | preview 11x40,12x10,999x10 variant " + std::to_string(variant) + " facing 0"; };
    RunListCases({
        {"sub-area 1", "Preview", {1, 2}, "list 'Hats','Clothes' wide paged tab 0 | page 0 [preview 'Choose' r10 #0 buy 10] | page 1 [preview 'Choose' r11 #0 buy 11]" + preview(2), {}},
        {"sub-area 6 as 1", "Preview", {6, 2}, "list 'Hats','Clothes' wide paged tab 0 | page 0 [preview 'Choose' r14 #0 buy 14] | page 1 [preview 'Choose' r18 #0 buy 18]" + preview(2), {}},
        {"sub-area 2", "Preview", {2, 2}, "list 'Shoes','Looks' wide paged tab 0 | page 0 [preview 'Choose' r12 #0 buy 12] | page 1 [preview 'Choose' r13 #0 buy 13]" + preview(2), {}},
        {"sub-area 7 as 2", "Preview", {7, 2}, "list 'Shoes','Looks' wide paged tab 0 | page 0 [] | page 1 []" + preview(2), {}},
        {"sub-area 5: one page", "Preview", {5, 1}, "list 'Try on' wide paged tab 0 | page 0 [preview 'Choose' r15 #0 buy 15]" + preview(1), {}},
    });
}

// The exchange lists of -49 and -78: records of the ids (an id the cache does not know gives a row
// without a record, a large one a placeholder the cache asks for with -97), every priced record
// of the kind's category without ids, the texts in mode 1. No rows: the box stays and nothing
// opens; nothing either while the list screen is current. Chosen: a text sends -78, a record of
// a list asks with its text and sends -78, a record without a list opens its buy menu (-24).
TEST_F(ItemListTest, ExchangeListsFromTheServer)
{
    RunListCases({
        {"-49 with ids", "M49", {0, 3, 10, 999, 2500, 5},
         "list 'Pick' paged tab 0 | page 0 [record 'Choose' r10 id10 #0 choice -1 entry '' r10 id10 3/-1/0; "
         "record 'Choose' rnull id999 #1 choice -1 entry '' rnull id999 3/-1/1; record 'Choose' r-1 id2500 #2 choice -1 entry '' r-1 id2500 3/-1/2; "
         "record 'Choose' r5 id5 #3 choice -1 entry '' r5 id5 3/-1/3] | no box",
         {"-97: 09 C4"}},
        {"-49 without ids", "M49", {0, 5}, "list 'Pick' paged tab 0 | page 0 [record 'Choose' r15 id-1 #0 choice -1 entry '' r15 id-1 5/-1/0] | no box", {}},
        {"-49 without rows", "M49", {0, 77}, "current GameScreen | box (waiting)", {}},
        {"-49 while the list screen is current", "M49", {1, 3, 10}, "list 'Stats' compact paged tab 0 | page 0 none | fallbacks [stats - b6=11 no action] | box (waiting)", {}},
        {"-49 of kind 99", "M49", {0, 99, 10}, "list 'Pick' paged tab 0 | page 0 [record 'Spin' r10 id10 #0 choice -1 entry '' r10 id10 99/-1/0] | no box", {}},
        {"-78 in text mode", "M78", {1, 44, 3, 5, 6},
         "list 'Choose one' paged tab 0 | page 0 [text '' 't0' #0 icon 5 option 44/3/0; text '' 't1' #1 icon 6 option 44/3/1] | no box", {}},
        {"-78 in record mode", "M78", {0, 44, 3, 10, 999},
         "list 'Choose one' paged tab 0 | page 0 [record 'Choose' r10 id10 #0 choice 44 entry 't0' r10 id10 3/44/0; "
         "record 'Choose' rnull id999 #1 choice 44 entry 't1' rnull id999 3/44/1] | no box",
         {}},
        {"-78 text chosen", "M78Choose", {1, 44, 3, 5, 6, 1}, "no box then no box", {"-78: 00 00 00 2C 03 00 01"}},
        {"-78 record chosen and confirmed", "M78Choose", {0, 44, 3, 10, 999, 0}, "box 't0' then box 't0'", {"-78: 00 00 00 2C 03 00 00"}},
        {"-78 record unknown to the cache chosen", "M78Choose", {0, 44, 3, 10, 999, 1}, "no box then no box", {}},
        {"-49 record tapped and bought", "M49Buy", {0, 0, 10, 12}, "box 'It costs 5 coins. Pay?'", {"-24: 00 0A 01"}},
    });
}

// The row builders: a character's items without kinds 30, 40, 50 and unknown records, its
// companion as an entry (condition 100 - its value) unless excluded; the player's inventory rows
// carry the label except milestone kinds in mode 0, other owners' none; the card's text and the
// second balance.
TEST_F(ItemListTest, TheRowBuildersLabelAndFilterTheEntries)
{
    RunListCases({
        {"Ann's items with the companion", "CharacterItems", {300, 30, 0}, "[item - 11x40 #0 m0 use 0/0/42; item - 300x70 #1 m0 use 1/0/42]", {}},
        {"Ann's items without the companion", "CharacterItems", {300, 30, 1}, "[item - 11x40 #0 m0 use 0/0/42]", {}},
        {"Ann without a companion", "CharacterItems", {-1, 30, 0}, "[item - 11x40 #0 m0 use 0/0/42]", {}},
        {"the player's rows in mode 0", "InventoryRows", {7, 0},
         "[item - 1x0 #0 m0 use 0/0/7; item - 15x5 #1 m0 use 1/0/7; item 'Use it' 19x9 #2 m0 use 2/0/7; item 'Use it' 999x1 #3 m0 use 3/0/7]", {}},
        {"the player's rows in mode 1", "InventoryRows", {7, 1},
         "[item 'Use it' 1x0 #0 m1 use 0/1/7; item 'Use it' 15x5 #1 m1 use 1/1/7; item 'Use it' 19x9 #2 m1 use 2/1/7; item 'Use it' 999x1 #3 m1 use 3/1/7]", {}},
        {"another owner's rows", "InventoryRows", {42, 0},
         "[item - 1x0 #0 m0 use 0/0/42; item - 15x5 #1 m0 use 1/0/42; item - 19x9 #2 m0 use 2/0/42; item - 999x1 #3 m0 use 3/0/42]", {}},
        {"the second balance", "SecondBalance", {1234}, "Savings: 1,234 coins", {}},
        {"the card with points", "Card", {3}, "card - c7 'Money: 900 / 3 points' measured companion none no action", {}},
        {"the card without points", "Card", {-1}, "card - c7 'Money: 900' measured companion none no action", {}},
    });
}
