// The controller's text prompt dialog on the host level's controller (probe TextPromptProbe): the
// server's -60 opens it with its prompt as lines and as the field's label, the typed text (keys
// or the on-screen keyboard's) goes back as -60 with the message's two numbers when the confirm
// button is tapped, compared byte for byte with what the game-server peer (tools/gamepeer, in
// this process) decoded; and a screen-size change moves the box and the field to the new bottom
// edge without changing the box's height.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

namespace TextPromptCases
{
using TextPromptTest = HostLevelTest;

const int8_t kPromptSeparator = 127;

std::string PromptText(MonoObject* result)
{
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>";
}
}

using namespace TextPromptCases;

TEST_F(TextPromptTest, TheServersPromptSendsTheTypedTextBackWithItsNumbers)
{
    const struct
    {
        const char* name;
        int32_t a;
        int8_t b;
        const char* prompt;
        int8_t mode;
        const char* typed;
        int keyboard;
        const char* sent;  // the text -60 carries
    } cases[] = {
        {"typed keys", 70001, 3, "Name of the group?", 0, "Hi 5", 0, "Hi 5"},
        {"the on-screen keyboard's text", 12, -2, "Say something", 0, "from the keyboard", 1, "from the keyboard"},
        {"hidden entry takes letters and digits", -5, 7, "Code?", 2, "a b-1", 0, "ab1"},
        {"nothing typed sends an empty text", 0, 0, "Anything?", 1, "", 0, ""},
    };
    MonoClass* probe = ProbeClass("TextPromptProbe");
    gamepeer::Peer peer({});
    ASSERT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(probe, "Connect", {&port});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> body = gamepeer::Body().Int(c.a).Byte(c.b).String(c.prompt).Byte(c.mode);
        int keyboard = c.keyboard;
        std::string raised;
        const std::string shown = PromptText(CallStatic(probe, "Prompt", {NewByteArray(body), NewString(c.typed), &keyboard}, &raised));
        EXPECT_EQ(raised, "");
        EXPECT_EQ(shown, std::string("open 1 lines '") + c.prompt + "' label '" + c.prompt + "' keyboard 1 mode " + std::to_string(c.mode) +
                             " | after confirm open 0");
    }
    const size_t separators = std::size(cases);
    const bool all = peer.WaitFor([separators](const gamepeer::Record& r) {
        size_t seen = 0;
        for (const gamepeer::Record::Received& received : r.frames)
            seen += received.frame.command == kPromptSeparator;
        return seen == separators;
    });
    CallStatic(probe, "Disconnect", {});
    ASSERT_TRUE(all) << "not every separator arrived";
    const std::vector<gamepeer::Frame> frames = peer.Snapshot().FramesOf(1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].command, gamepeer::kKeyCommand);
    size_t at = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (; at < frames.size() && frames[at].command != kPromptSeparator; ++at)
            got.push_back(std::to_string(frames[at].command) + ": " + gamepeer::Hex(frames[at].body));
        ++at;
        EXPECT_EQ(got, std::vector<std::string>{"-60: " + gamepeer::Hex(gamepeer::Body().Int(c.a).Byte(c.b).String(c.sent))});
    }
}

// The host's screen is 320 x 240. After ApplyScreenSize the box's y is the new whole height - its
// height - 50 and the field keeps its place in the box, centred on the new centre; the box keeps
// its height, width and x. Back at the host's size everything is where it was.
TEST_F(TextPromptTest, AScreenSizeChangeMovesBoxAndFieldToTheNewBottomEdge)
{
    const struct
    {
        const char* name;
        int width, height;
    } cases[] = {{"shorter", 320, 180}, {"taller and wider", 400, 300}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = c.width, height = c.height;
        std::string raised;
        const std::vector<int32_t> r = IntArray(CallStatic(ProbeClass("TextPromptProbe"), "Relayout", {NewString("Your name?"), &width, &height}, &raised));
        ASSERT_EQ(raised, "");
        ASSERT_EQ(r.size(), 27u);
        const int boxX = r[0], boxY = r[1], boxW = r[2], boxH = r[3], fieldX = r[4], fieldY = r[5], fieldW = r[6], full = r[7], centre = r[8];
        EXPECT_EQ(full, 240);
        EXPECT_EQ(boxY, full - boxH - 50);
        EXPECT_EQ(fieldX, centre - fieldW / 2);
        const std::vector<int32_t> changed(r.begin() + 9, r.begin() + 18), back(r.begin() + 18, r.end());
        EXPECT_EQ(changed[7], c.height);
        EXPECT_EQ(changed[8], c.width / 2);
        EXPECT_EQ(changed, (std::vector<int32_t>{boxX, c.height - boxH - 50, boxW, boxH, c.width / 2 - fieldW / 2, fieldY + (c.height - full), fieldW,
                                                 c.height, c.width / 2}));
        EXPECT_EQ(back, std::vector<int32_t>(r.begin(), r.begin() + 9));
    }
}
