// The farm's replies, stock lists, shop rows and visits (probe FarmRepliesProbe): the game sends
// the farm's requests through its own actions and builders to the game-server peer
// (tools/gamepeer, in this process, keeping a farm of its own), the peer's replies reach the
// farm screen through the dispatcher and the item reply handler, and the farm is read back as
// text; the peer's log of decoded requests is compared too. The rows' detail lines, the amount
// entry and the visitor's takes are checked on the probe alone.
#include "tests/Game/GameLevelTest.h"
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeerFarm.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <memory>
#include <string>
#include <vector>

namespace farm_replies
{
MonoClass* RepliesProbe() { return ProbeClass("FarmRepliesProbe"); }

std::string RepliesText(MonoObject* value)
{
    if (!value)
        return "<null>";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string RepliesCall(const char* method, std::vector<void*> arguments = {})
{
    std::string raised;
    MonoObject* result = CallStatic(RepliesProbe(), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return RepliesText(result);
}

MonoArray* RepliesInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

size_t RepliesErrors(const LogCapture& log)
{
    size_t n = 0;
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

// The peer's farm for every exchange: player 7 with 500 and 40 in the two currencies, two crops
// (3: one hour, 6 a harvest, 10 a unit, 20 or 2 a seed; 4: 7 a unit), the chicken kind 51 (40
// when sold, 100 or 5 to buy), an item 130 at 12 or 3, a plot at 200 or 10.
const std::vector<std::string> kFarmPeerBase = {
    "player 7", "balance 1 500", "balance 2 40", "crop 3 1 6 10 20 2", "crop 4 2 3 7 15 1",
    "kind 51 40 100 5", "price 130 12 3", "plot 200 10",
};
// The same records on the game's side.
const std::string kFarmGameBase = "player 7; balance 1 500; balance 2 40; crop 3 1 6 10 20 2; crop 4 2 3 7 15 1; kind 51 1 40 -1 -1; template 130 4 5 12 3 1";

struct FarmExchange
{
    const char* name;
    std::vector<std::string> peerLines;   // after the base lines
    std::string setup;                    // after the game's base lines
    const char* call;
    std::vector<int> args;
    int replies;
    std::string farm;
    std::string logged;                   // the peer's decoded request
    size_t errors = 0;                    // error lines logged on the way
    const char* sent = "sent";            // what sending the request gave
};

// Each case on a connection and a farm of its own.
void RunFarmExchanges(const std::vector<FarmExchange>& cases)
{
    for (const FarmExchange& c : cases)
    {
        SCOPED_TRACE(c.name);
        gamepeer::FarmOptions options;
        std::vector<std::string> lines = kFarmPeerBase;
        lines.insert(lines.end(), c.peerLines.begin(), c.peerLines.end());
        for (const std::string& line : lines)
        {
            std::string why;
            ASSERT_TRUE(gamepeer::ParseFarmLine(line, options, why)) << line << ": " << why;
        }
        auto server = std::make_shared<gamepeer::FarmServer>(options);
        gamepeer::Options peerOptions;
        peerOptions.rules = gamepeer::FarmRules(server);
        gamepeer::Peer peer(peerOptions);
        ASSERT_TRUE(peer.Start());
        int port = peer.Port();
        ASSERT_EQ(RepliesCall("Connect", {&port}), "connected");
        RepliesCall("Setup", {NewString(kFarmGameBase + "; " + c.setup)});
        LogCapture log;
        EXPECT_EQ(RepliesCall("Send", {NewString(c.call), RepliesInts(c.args)}), c.sent);
        int wanted = c.replies;
        EXPECT_EQ(RepliesCall("Receive", {&wanted}), std::to_string(c.replies));
        EXPECT_EQ(RepliesCall("Farm"), c.farm);
        EXPECT_EQ(server->Requests(), c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});
        EXPECT_EQ(RepliesErrors(log), c.errors);
        RepliesCall("Disconnect");
        peer.Stop();
    }
}

class FarmRepliesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        ResetGameStatics();
        RepliesCall("ResetFarm");
    }
    void TearDown() override { RepliesCall("Disconnect"); }
};
}

using farm_replies::RepliesCall;
using farm_replies::FarmRepliesTest;

namespace farm_replies
{
const std::string kFarmEmpty = "produce none | items [] | goods []";
std::string RepliesFarm(const std::string& seeds, const std::string& produce, const std::string& items, const std::string& balances,
                 const std::string& cells = "[]", const std::string& animals = "[]", const std::string& floating = "[]",
                 const std::string& box = "no box", const std::string& owner = "7", const std::string& goods = "[]")
{
    return "owner " + owner + " | seeds " + seeds + " | produce " + produce + " | items " + items + " | goods " + goods + " | balances " + balances +
           " | cells " + cells + " | animals " + animals + " | floating " + floating + " | " + box;
}
}
using farm_replies::RepliesFarm;

// Purchases (62, 71), sales (63), planting (64), harvests (66), produce (74), animal sales
// (73), the plot (69, 70), an unknown owner's farm (61) and the stock (60), each exchanged with
// the peer.
TEST_F(FarmRepliesTest, ThePeersRepliesChangeTheFarmAsTheyArrive)
{
    farm_replies::RunFarmExchanges({
        {"a seed bought while none of it is owned goes to the end", {}, "seed 4 1", "buy1", {3, 2}, 1,
         RepliesFarm("[4:1 crop4, 3:2 crop3]", "none", "[]", "0/460/40"), "62 id 3 amount 2 currency 1"},
        {"a seed already owned only raises its count", {}, "seed 3 1; seed 4 1", "buy1", {3, 2}, 1,
         RepliesFarm("[3:3 crop3, 4:1 crop4]", "none", "[]", "0/460/40"), "62 id 3 amount 2 currency 1"},
        {"an item bought is named after its template", {}, "", "buy2", {130, 1}, 1,
         RepliesFarm("[]", "none", "[130:1 template130]", "0/500/37"), "62 id 130 amount 1 currency 2"},
        {"an animal bought changes the balance and drops the held farm (asked for again at the entrance)", {"farm 7"}, "", "animal1", {51}, 1,
         RepliesFarm("[]", "none", "[]", "0/400/40", "none"), "71 kind 51 currency 1"},
        {"selling the last of a produce removes it, then the sale is shown", {"produce 4 5"}, "produce 4 5", "sell", {4}, 1,
         RepliesFarm("[]", "[]", "[]", "0/535/40", "[]", "[]", "[]", "box 'Sold for 35 coins' [OK]"), "63 id 4"},
        {"an unripe harvest floats nothing and keeps a produce entry of 0", {"farm 7", "cell 3 30 100 0 0 0 0"}, "cell 3 2 3", "harvest", {0}, 1,
         RepliesFarm("[]", "[3:0 crop3 at 10]", "[]", "0/500/40", "[3 min 0 vig 0 taken 100 stage 6]"), "66 owner 7 cell 0"},
        {"a ripe harvest floats its amount up from the cell", {"farm 7", "cell 3 60 100 0 0 0 0"}, "cell 3 2 3", "harvest", {0}, 1,
         RepliesFarm("[]", "[3:6 crop3 at 10]", "[]", "0/500/40", "[3 min 0 vig 0 taken 100 stage 6]", "[]", "[+6@59,72]"), "66 owner 7 cell 0"},
        {"the last owned seed planted in an empty cell", {"seed 3 1", "farm 7", "cell -1"}, "seed 3 1; cell -1 0 0", "plant", {0, 3}, 1,
         RepliesFarm("[]", "none", "[]", "0/500/40", "[3 min 0 vig 100 taken 0 stage 0]"), "64 owner 7 cell 0 seed 3"},
        {"off the farm maps a planting changes nothing", {"seed 3 1", "farm 7", "cell -1"}, "map 25; seed 3 1; cell -1 0 0", "plant", {0, 3}, 1,
         RepliesFarm("[3:1 crop3]", "none", "[]", "0/500/40", "[-1]"), "64 owner 7 cell 0 seed 3"},
        {"an animal's produce joins the stock under its kind", {"farm 7", "animal 51 600 70 0 2 0 0 0"}, "animal 0 51 2", "collect", {0}, 1,
         RepliesFarm("[]", "[51:2 kind51 at 40]", "[]", "0/500/40", "[]", "[0:51]"), "74 owner 7 animal 0"},
        {"a sold animal floats what it brought and leaves the farm", {"farm 7", "animal 51 600 70 0 2 0 0 0"}, "animal 0 51 0", "confirm", {0}, 1,
         RepliesFarm("[]", "none", "[]", "0/540/40", "[]", "[]", "[+40@100,30]"), "73 owner 7 code 0"},
        {"the plot's question offers both currencies and the way back", {"farm 7"}, "", "plot", {}, 1,
         RepliesFarm("[]", "none", "[]", "0/500/40", "[]", "[]", "[]", "box 'A new plot costs 200 or 10.' [ coins,  gems, Back]"), "69 owner 7"},
        {"a plot bought in the second currency", {"farm 7"}, "", "plotchoice", {2}, 1,
         RepliesFarm("[]", "none", "[]", "0/500/30", "[]", "[]", "[]", "box 'The plot is yours.' [OK]"), "70 owner 7 currency 2"},
        {"an owner the server does not know", {}, "", "farm", {8}, 1,
         RepliesFarm("[]", "none", "[]", "0/500/40", "[]", "[]", "[]", "box 'This farm's owner is not on your list' [OK]", "-1"), "61 owner 8"},
        // The farm's pictures load with the stock; this test's resources hold no farm pack nor a
        // texture to make: two error lines, and the lists are there all the same.
        {"the stock replaces the lists, named from the records", {"seed 3 2", "dropped 120 1", "produce 4 5", "produce 51 2", "item 130 1", "goods 300 2"}, "seed 4 9",
         "stock", {}, 1, RepliesFarm("[3:2 crop3]", "[4:5 crop4 at 7, 51:2 Milk at 40]", "[130:1]", "0/500/40", "[]", "[]", "[]", "no box", "7", "[300:2]"), "60", 2},
    });
}

// An animal eats its group's chosen feed: an owned item is used (request 65, and the reply
// counts it down); an item not owned sends nothing and answers false, so that the feed stays
// chosen.
TEST_F(FarmRepliesTest, UsingAnItemByIdSendsOnlyForAnOwnedOne)
{
    farm_replies::RunFarmExchanges({
        {"the last owned item is used and leaves the items", {"farm 7", "item 130 1"}, "item 130 1", "use", {130, 2}, 1,
         RepliesFarm("[]", "none", "[]", "0/500/40"), "65 owner 7 target 2 item 130", 0, "used"},
        {"an item not owned", {"farm 7", "item 130 1"}, "item 131 1", "use", {130, 2}, 0,
         RepliesFarm("[]", "none", "[131:1 template131]", "0/500/40"), "", 0, "not used"},
    });
}

namespace farm_replies
{
struct FarmDelivery
{
    const char* name;
    std::string setup;
    int command;
    std::vector<uint8_t> body;
    std::string farm;
    size_t errors;
};

void RunFarmDeliveries(const std::vector<FarmDelivery>& cases)
{
    for (const FarmDelivery& c : cases)
    {
        SCOPED_TRACE(c.name);
        RepliesCall("Setup", {NewString(kFarmGameBase + "; " + c.setup)});
        LogCapture log;
        int command = c.command;
        RepliesCall("Deliver", {&command, NewByteArray(c.body)});
        EXPECT_EQ(RepliesCall("Farm"), c.farm);
        EXPECT_EQ(RepliesErrors(log), c.errors);
    }
}
}

// Replies naming a cell or an animal the farm does not have change nothing but the balances
// they carry (each is logged); a balance index outside the player's balances is logged and the
// rest of the reply applies.
TEST_F(FarmRepliesTest, RepliesNamingWhatTheFarmLacksOnlyApplyTheirBalances)
{
    using gamepeer::Body;
    farm_replies::RunFarmDeliveries({
        {"a sold animal the farm lacks: the balance still applies", "animal 0 51 0", 73, Body().Int(7).Byte(4).Int(650),
         RepliesFarm("[]", "none", "[]", "0/650/40", "[]", "[0:51]"), 1},
        {"a harvest of a cell outside the farm", "cell 3 0 0", 66, Body().Byte(5).Short(6),
         RepliesFarm("[]", "none", "[]", "0/500/40", "[3 min 0 vig 0 taken 0 stage 0]"), 1},
        {"a planting in a cell outside the farm", "seed 3 1; cell -1 0 0", 64, Body().Int(7).Byte(2).Byte(3),
         RepliesFarm("[3:1 crop3]", "none", "[]", "0/500/40", "[-1]"), 1},
        {"a planting of a seed not owned", "cell -1 0 0", 64, Body().Int(7).Byte(0).Byte(3),
         RepliesFarm("[]", "none", "[]", "0/500/40", "[-1]"), 0},
        {"produce of an animal the farm lacks", "animal 0 51 0", 74, Body().Byte(3).Short(2),
         RepliesFarm("[]", "none", "[]", "0/500/40", "[]", "[0:51]"), 1},
        {"a purchase naming no balance: the seed still comes", "", 62, Body().Short(3).Byte(2).Int(99).Byte(6),
         RepliesFarm("[3:2 crop3]", "none", "[]", "0/500/40"), 1},
        {"a balance message for another farm changes nothing", "", 70, Body().Int(9).Int(1).Byte(1).String("not yours"),
         RepliesFarm("[]", "none", "[]", "0/500/40"), 0},
        {"a changed cell outside the farm", "map 24; cell 3 0 0", 78, Body().Byte(4).Byte(3).Short(5).Byte(6).Byte(0).Byte(0).Byte(0).Byte(0),
         RepliesFarm("[]", "none", "[]", "0/500/40", "[3 min 0 vig 0 taken 0 stage 0]"), 1},
        {"a changed animal the farm lacks", "map 24; animal 0 51 0", 79, Body().Byte(2).Byte(51).Int(1).Byte(2).Byte(3).Byte(4).Byte(0).Byte(0).Byte(0),
         RepliesFarm("[]", "none", "[]", "0/500/40", "[]", "[0:51]"), 1},
        {"an intruder alert off the farm maps shows nothing", "map 25", 67, Body().Int(1),
         RepliesFarm("[]", "none", "[]", "0/500/40"), 0},
        {"an intruder alert on the farm leaves by its button", "map 53", 67, Body().Int(1),
         RepliesFarm("[]", "none", "[]", "0/500/40", "[]", "[]", "[]", "box 'The guard has seen you! Time to leave.' [Leave]"), 0},
        {"a used-up item without a template stays", "item 140 2", 65, Body().Byte(0).Short(140),
         RepliesFarm("[]", "none", "[140:2 template140]", "0/500/40"), 0},
        {"a used-up item with one left leaves the items", "item 130 1", 65, Body().Byte(0).Short(130),
         RepliesFarm("[]", "none", "[]", "0/500/40"), 0},
    });
}

// Trough produce on a visit: an unguarded farm's take goes out at once; a guarded one is
// recorded and sent when the visit ends, and dropped when the visitor is caught. Leaving clears
// the chosen feeds and asks for the own farm (50 with 25, 0).
TEST_F(FarmRepliesTest, AVisitorsTakesGoOutAtOnceOnlyWhileTheFarmIsUnguarded)
{
    const std::string visit = "owner 9; anchor 1 48 96; trough 1 48 96 51; trough 1 72 96 52; animal 0 51 2; animal 1 51 0; animal 2 52 0; feeds 5 6";
    const struct
    {
        const char* name;
        std::string setup;
        const char* steps;
        std::string expected;
    } cases[] = {
        {"unguarded: the take is sent at once", visit, "trough 1 0",
         "sent [74 [0, 0, 0, 9, 0]] recorded 0 alerted 1 produce [0,0,0] floating [Taken!@48,71] feeds 5/6"},
        {"guarded: recorded, nothing sent", visit + "; guards 1", "trough 1 0",
         "sent [] recorded 1 alerted 1 produce [0,0,0] floating [Taken!@48,71] feeds 5/6"},
        {"guarded, then leaving: the recorded takes go out, then the way home", visit + "; guards 1", "trough 1 0, take 4, flush",
         "sent [74 [0, 0, 0, 9, 0]; 66 [0, 0, 0, 9, 4]; 50 [25, 0, -1, -1, -1, -1]] recorded none alerted 1 produce [0,0,0] floating [Taken!@48,71] feeds -1/-1"},
        {"guarded, then caught: only the way home", visit + "; guards 1", "trough 1 0, take 4, cancel",
         "sent [50 [25, 0, -1, -1, -1, -1]] recorded none alerted 1 produce [0,0,0] floating [Taken!@48,71] feeds -1/-1"},
        {"a trough whose animals have no produce still alerts the guard", visit, "trough 1 1",
         "sent [] recorded 0 alerted 1 produce [2,0,0] floating [] feeds 5/6"},
        {"a trough index outside the row changes nothing", visit, "trough 1 2",
         "sent [] recorded none alerted 0 produce [2,0,0] floating [] feeds 5/6"},
        {"on the own farm the take is sent at once and alerts no one", "anchor 1 48 96; trough 1 48 96 51; animal 0 51 2; guards 1", "trough 1 0",
         "sent [74 [0, 0, 0, 7, 0]] recorded none alerted 0 produce [0] floating [] feeds -1/-1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RepliesCall("Setup", {NewString(farm_replies::kFarmGameBase + "; " + c.setup)});
        EXPECT_EQ(RepliesCall("Visit", {NewString(c.steps)}), c.expected);
    }
}

// The grid rows fill the detail lines only for their own selection: the shop's animals come
// after the crops, the sell page's goods after the produce, the storage's items after the seeds.
// Money lines name the currency except the animals'; a stored feed's count leaves out the pieces
// lying on the ground.
TEST_F(FarmRepliesTest, EachRowFillsTheDetailLinesForItsOwnSelectionOnItsPage)
{
    const std::string setup = farm_replies::kFarmGameBase + "; kind 52 2 30 -1 -1; template 300 0 0 9 0 0; template 131 1 5 4 0 1;"
                              " produce 4 5; goods 300 2; seed 3 2; item 130 4; item 131 3; feed 1; feed 0; feed 0";
    const struct
    {
        const char* name;
        const char* page;
        int selected;
        std::string lines;
    } cases[] = {
        {"the first crop", "shop", 0, "crop3 (1 h) / Price: 20 coins and 2 gems / Sells for: 60 coins / You have: 500 coins"},
        {"the second crop", "shop", 1, "crop4 (2 h) / Price: 15 coins and 1 gems / Sells for: 21 coins / You have: 500 coins"},
        {"the first animal comes after both crops; no currency on its money", "shop", 2, "kind51 (2 h) / Price: 151 coins and 51 gems / about kind51 / You have: 500"},
        {"the second animal", "shop", 3, "kind52 (2 h) / Price: 152 coins and 52 gems / about kind52 / You have: 500"},
        {"past the last row", "shop", 4, "-"},
        {"a produce entry: its value times its count", "sell", 0, "produce4 / Amount: 5 / Sells for: 35 coins / You have: 500 coins"},
        {"the goods come after the produce", "sell", 1, "template300 / Amount: 2 / You have: 500 coins"},
        {"a stored seed", "storage", 0, "crop3 / Amount: 2"},
        {"a category-4 feed with one piece out", "storage", 1, "template130 / Amount: 3"},
        {"a category-1 feed with two pieces out", "storage", 2, "template131 / Amount: 1"},
        {"the items on sale: only those flagged with a price", "items", 0, "template130 / Price: 12 coins and 3 gems"},
        {"the second item on sale", "items", 1, "template131 / Price: 4 coins"},
        {"no third item: template 300 is not for sale", "items", 2, "-"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RepliesCall("Setup", {NewString(setup)});
        int selected = c.selected;
        EXPECT_EQ(RepliesCall("DetailLines", {NewString(c.page), &selected}), c.lines);
    }
    RepliesCall("Setup", {NewString(setup)});
    EXPECT_EQ(RepliesCall("Labels", {NewString("sell")}), "ProduceSellRow 'Sell', GoodsSellRow ''");
    EXPECT_EQ(RepliesCall("Labels", {NewString("items")}), "ItemShopRow 'Select', ItemShopRow 'Select'");
}

// The number keyboard's text: a whole number opens the choice of currencies for the totals
// above 0 (choosing one sends request 62 with the id, the amount and the currency); 0 offers no
// purchase; anything else (a fraction, letters, nothing, more than request 62's byte holds)
// opens nothing and sends nothing.
TEST_F(FarmRepliesTest, TheAmountOpensThePurchaseOnlyForAWholeNumberThatFits)
{
    RepliesCall("Setup", {NewString(farm_replies::kFarmGameBase + "; template 140 4 5 0 7 1")});
    const struct
    {
        const char* name;
        int kind, id;
        const char* text;
        std::string box;
        std::string sent;   // after choosing the box's first command ("" leaves it)
    } cases[] = {
        {"two seeds in both currencies", 0, 3, "2", "box 'It costs 40 coins or 4 gems. Pay?' [Pay coins, Pay gems, Back]", "[62 [0, 3, 2, 1]]"},
        {"an item priced in the second currency only", 4, 140, "3", "box 'It costs 21 gems. Pay?' [Pay, Back]", "[62 [0, -116, 3, 2]]"},
        {"an amount of 0 offers no purchase", 0, 3, "0", "box 'It costs 0 gems. Pay?' [Back]", "[]"},
        {"a fraction", 0, 3, "1.5", "no box", ""},
        {"letters", 0, 3, "2x", "no box", ""},
        {"nothing", 0, 3, "", "no box", ""},
        {"more than one byte holds", 0, 3, "128", "no box", ""},
        {"a negative amount", 0, 3, "-2", "no box", ""},
        {"an item without a template prices nothing", 4, 199, "2", "box 'It costs 0 gems. Pay?' [Back]", "[]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RepliesCall("ClearQueued");
        int kind = c.kind, id = c.id;
        EXPECT_EQ(RepliesCall("EnterAmount", {&kind, &id, NewString(c.text)}), c.box);
        if (!c.sent.empty())
        {
            int first = 0;
            RepliesCall("ChooseBoxCommand", {&first});
            EXPECT_EQ(RepliesCall("Queued"), c.sent);
        }
        else
        {
            EXPECT_EQ(RepliesCall("Queued"), "[]");
        }
    }
}

// A sale while the list is open rebuilds it without the sold entry: on the shop side (map 25) the
// shop opens again on its sell page; on the farm the storage opens again (its first page is the
// sell page). Either way the list returns to the farm, and the sale is shown. The grid screen
// makes its pictures: this runs in the player's engine on its GL pbuffer.
class FarmListFrameTest : public ScreensFrameTest
{
protected:
    void SetUp() override
    {
        ScreensFrameTest::SetUp();
        RepliesCall("ResetFarm");
    }
};

TEST_F(FarmListFrameTest, ASaleReopensTheListItWasMadeFrom)
{
    const std::string stock = farm_replies::kFarmGameBase + "; produce 4 1; produce 3 2; goods 300 1; template 300 0 0 9 0 0";
    const struct
    {
        const char* name;
        std::string setup;
        int id;
        std::string expected;
    } cases[] = {
        {"the shop's sell page on map 25", stock + "; map 25", 4,
         "list: tab Sell, rows ProduceSellRow GoodsSellRow, back to FarmScreen | box 'Sold for 9 coins' [OK]"},
        {"the storage on the farm", stock + "; map 24", 300,
         "list: tab Sell, rows ProduceSellRow ProduceSellRow, back to FarmScreen | box 'Sold for 9 coins' [OK]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RepliesCall("Setup", {NewString(c.setup)});
        int id = c.id;
        EXPECT_EQ(RepliesCall("SaleWithListOpen", {&id}), c.expected);
    }
}
