// The conversation screen (ConversationScreen) on the host level's controller (probe
// ConversationProbe): private messages through the dispatcher's -6 row with the map screen or the
// conversation screen shown, opening, the tab keys, the unsent text of each tab, sending (-6, or
// -72 with the whole conversation for the marker text) and closing. What the screen sends goes
// over the shared transport to the game-server peer (tools/gamepeer, in this process) and is
// compared byte for byte with what the peer decoded, case by case (a separator frame ends each).
#include "tests/Game/Controller/HostTestLevel.h"
#include "tests/Game/Controller/PeerCaseFrames.h"
#include "tools/gamepeer/GamePeer.h"

#include <string>
#include <vector>

namespace ConversationCases
{
using ConversationScreenTest = HostLevelTest;

const int8_t kCaseSeparator = 127;

// A request body of an int and a text, as the game writes it: big-endian int, 16-bit length,
// UTF-8 bytes.
std::string IntText(int32_t value, const std::string& text)
{
    std::vector<uint8_t> body;
    for (int shift : {24, 16, 8, 0})
        body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    body.push_back(static_cast<uint8_t>(text.size() >> 8));
    body.push_back(static_cast<uint8_t>(text.size()));
    body.insert(body.end(), text.begin(), text.end());
    return gamepeer::Hex(body);
}

std::string Sent(int command, int32_t id, const std::string& text) { return std::to_string(command) + ": " + IntText(id, text); }

struct ConversationCase
{
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> states;  // one per step
    std::vector<std::string> frames;  // "command: hex body", in order
};

// The state strings of the probe for the common screens.
const std::string kTalkingToBren =
    "screen conversation unread 0 tab 1/2 [System:0#0, Bren:1#0] input True send Send/3 field '' lines ['Conversation with Bren']";
const std::string kSystemShown = "screen conversation unread 0 tab 0/1 [System:0#0] input False send - field '' lines []";
const std::string kBackOnTheMap = "screen map unread 0 tab 0/1 [System:0] input False send - field '' lines []";

void RunConversationCases(const std::vector<ConversationCase>& cases)
{
    MonoClass* probe = ProbeClass("ConversationProbe");
    std::vector<std::vector<std::string>> states;
    const auto runCases = [&] {
        for (const ConversationCase& c : cases)
        {
            std::string raised;
            states.push_back(StringArray(CallStatic(probe, "Run", {NewStringArray(c.steps)}, &raised)));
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
        ASSERT_EQ(states[i].size(), cases[i].states.size());
        for (size_t k = 0; k < states[i].size(); ++k)
            EXPECT_EQ(states[i][k], cases[i].states[k]) << "after '" << cases[i].steps[k] << "'";
    }
}
}

using namespace ConversationCases;

// Messages from new partners while the map screen is shown: each partner's tab at the end,
// unread, a second message a line of the same tab; every message one more unread and the map
// screen stays. Opening shows the newest tab, clears the count and marks the unread tab.
// While the screen is shown a message counts nothing and marks its tab; the notice sender's tab
// takes no input and has no send command.
TEST_F(ConversationScreenTest, PrivateMessagesAddTabsAtTheEndMarkedUnread)
{
    RunConversationCases({
        {"while the map screen is shown",
         {"msg 5 Bren hi", "msg 5 Bren there", "msg 6 Cato yo", "open"},
         {"screen map unread 1 tab 0/2 [System:0, Bren*:1] input False send - field '' lines []",
          "screen map unread 2 tab 0/2 [System:0, Bren*:2] input False send - field '' lines []",
          "screen map unread 3 tab 0/3 [System:0, Bren*:2, Cato*:1] input False send - field '' lines []",
          "screen conversation unread 0 tab 2/3 [System:0#0, Bren*:2#4, Cato:1#0] input True send Send/3 field '' lines ['Cato: yo']"},
         {}},
        {"while the conversation screen is shown",
         {"open", "msg 5 Bren hi", "msg 5 Bren again", "key -4"},
         {kSystemShown,
          "screen conversation unread 0 tab 0/2 [System:0#0, Bren*:1#4] input False send - field '' lines []",
          "screen conversation unread 0 tab 0/2 [System:0#0, Bren*:2#4] input False send - field '' lines []",
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren:2#0] input True send Send/3 field '' lines ['Bren: hi', 'Bren: again']"},
         {}},
        {"from the notice sender",
         {"msg 9 Notice noon", "open", "type abc", "key -5", "cmd 3"},
         {"screen map unread 1 tab 0/2 [System:0, Notice*:1] input False send - field '' lines []",
          "screen conversation unread 0 tab 1/2 [System:0#0, Notice:1#0] input False send - field '' lines ['Notice: noon']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Notice:1#0] input False send - field '' lines ['Notice: noon']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Notice:1#0] input False send - field '' lines ['Notice: noon']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Notice:1#0] input False send - field '' lines ['Notice: noon']"},
         {}},
    });
}

// A tap on a tab of the header shows that tab (the menu answers it relative to the shown one);
// a tap in the text area shows no other tab.
TEST_F(ConversationScreenTest, ATapOnATabShowsIt)
{
    // The header spans the screen from x 0; the tabs left of the shown one are 60 x unit wide
    // from x 3, the first at x 3.
    RunConversationCases({
        {"the first tab from the third",
         {"msg 6 Cato yo", "talk 5 Bren", "tap 10 5", "tap 10 150"},
         {"screen map unread 1 tab 0/2 [System:0, Cato*:1] input False send - field '' lines []",
          "screen conversation unread 0 tab 2/3 [System:0#0, Cato*:1#4, Bren:1#0] input True send Send/3 field '' lines ['Conversation with Bren']",
          "screen conversation unread 0 tab 0/3 [System:0#0, Cato*:1#4, Bren:1#0] input False send - field '' lines []",
          "screen conversation unread 0 tab 0/3 [System:0#0, Cato*:1#4, Bren:1#0] input False send - field '' lines []"},
         {}},
    });
}

// Key -4 on the last tab shows the first, -3 on the first the last; the text typed in a tab is
// back in the field when the tab is shown again, unsent.
TEST_F(ConversationScreenTest, TheTabKeysWrapAndEachTabKeepsItsUnsentText)
{
    RunConversationCases({
        {"wrapping",
         {"talk 5 Bren", "key -4", "key -3", "key -3"},
         {kTalkingToBren,
          "screen conversation unread 0 tab 0/2 [System:0#0, Bren:1#0] input False send - field '' lines []",
          kTalkingToBren,
          "screen conversation unread 0 tab 0/2 [System:0#0, Bren:1#0] input False send - field '' lines []"},
         {}},
        {"unsent text",
         {"msg 6 Cato yo", "talk 5 Bren", "type hey", "key -3", "type ok", "key -4", "key -3"},
         {"screen map unread 1 tab 0/2 [System:0, Cato*:1] input False send - field '' lines []",
          "screen conversation unread 0 tab 2/3 [System:0#0, Cato*:1#4, Bren:1#0] input True send Send/3 field '' lines ['Conversation with Bren']",
          "screen conversation unread 0 tab 2/3 [System:0#0, Cato*:1#4, Bren:1#0] input True send Send/3 field 'hey' lines ['Conversation with Bren']",
          "screen conversation unread 0 tab 1/3 [System:0#0, Cato:1#0, Bren:1#0] input True send Send/3 field '' lines ['Cato: yo']",
          "screen conversation unread 0 tab 1/3 [System:0#0, Cato:1#0, Bren:1#0] input True send Send/3 field 'ok' lines ['Cato: yo']",
          "screen conversation unread 0 tab 2/3 [System:0#0, Cato:1#0, Bren:1#0] input True send Send/3 field 'hey' lines ['Conversation with Bren']",
          "screen conversation unread 0 tab 1/3 [System:0#0, Cato:1#0, Bren:1#0] input True send Send/3 field 'ok' lines ['Cato: yo']"},
         {}},
    });
}

// The send command, the fire key and the keyboard's close send the field's text as -6 to the
// shown tab's partner; a text with the marker goes as -72 with the text, the separator and every
// line of the conversation (the own one included); the own line is added either way; an empty
// field sends nothing.
TEST_F(ConversationScreenTest, SendingGoesOutAsMinus6OrMinus72WithTheOwnLineAdded)
{
    RunConversationCases({
        {"plain text",
         {"talk 5 Bren", "type hello", "cmd 3", "type bye", "key -5", "type yes", "keyboard"},
         {kTalkingToBren,
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren:1#0] input True send Send/3 field 'hello' lines ['Conversation with Bren']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren:2#0] input True send Send/3 field '' lines ['Conversation with Bren', 'Mira: hello']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren:2#0] input True send Send/3 field 'bye' lines ['Conversation with Bren', 'Mira: hello']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren:3#0] input True send Send/3 field '' lines ['Conversation with Bren', 'Mira: hello', 'Mira: bye']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren:3#0] input True send Send/3 field 'yes' lines ['Conversation with Bren', 'Mira: hello', 'Mira: bye']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren:4#0] input True send Send/3 field '' lines ['Conversation with Bren', 'Mira: hello', 'Mira: bye', 'Mira: yes']"},
         {Sent(-6, 5, "hello"), Sent(-6, 5, "bye"), Sent(-6, 5, "yes")}},
        {"the marker text",
         {"talk 5 Bren", "msg 5 Bren hi", "type see #report", "cmd 3"},
         {kTalkingToBren,
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren*:2#0] input True send Send/3 field '' lines ['Conversation with Bren', 'Bren: hi']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren*:2#0] input True send Send/3 field 'see #report' lines ['Conversation with Bren', 'Bren: hi']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren*:3#0] input True send Send/3 field '' lines ['Conversation with Bren', 'Bren: hi', 'Mira: see #report']"},
         {Sent(-72, 5, "see #report || Conversation with BrenBren: hiMira: see #report")}},
        {"an empty field",
         {"talk 5 Bren", "cmd 3", "key -5", "keyboard"},
         {kTalkingToBren, kTalkingToBren, kTalkingToBren, kTalkingToBren},
         {}},
    });
}

// The ring menu's code 12 opens the conversation with the selected character over the map
// screen, which it goes back to; without a selection nothing opens.
TEST_F(ConversationScreenTest, TheRingMenuOpensTheConversationWithTheSelectedCharacter)
{
    RunConversationCases({
        {"Bren selected",
         {"ring 5 Bren", "type hi", "cmd 3", "cmd 2"},
         {kTalkingToBren,
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren:1#0] input True send Send/3 field 'hi' lines ['Conversation with Bren']",
          "screen conversation unread 0 tab 1/2 [System:0#0, Bren:2#0] input True send Send/3 field '' lines ['Conversation with Bren', 'Mira: hi']",
          "screen game unread 0 tab 1/2 [System:0, Bren:2] input True send Send/3 field '' lines ['Conversation with Bren', 'Mira: hi']"},
         {Sent(-6, 5, "hi")}},
        {"nothing selected", {"ring -"}, {"screen map unread 0 no conversations"}, {}},
    });
}

// Closing a person's tab removes it and shows the last one left; the system tab stays (command
// 10 does nothing on it) and closing it leaves the screen for the one it was opened over, as
// commands 2 and 4 and menu command 2 do; other ids do nothing.
TEST_F(ConversationScreenTest, ClosingTheSystemTabLeavesTheScreen)
{
    RunConversationCases({
        {"closing tabs",
         {"talk 5 Bren", "close", "cmd 10", "close"},
         {kTalkingToBren, kSystemShown, kSystemShown, kBackOnTheMap},
         {}},
        {"leaving commands",
         {"open", "cmd 2", "open", "cmd 4", "open", "menu 2", "open", "cmd 99", "menu 10"},
         {kSystemShown, kBackOnTheMap, kSystemShown, kBackOnTheMap, kSystemShown, kBackOnTheMap, kSystemShown, kSystemShown, kSystemShown},
         {}},
    });
}
