// The login form, the server list and the text field on the host level's controller (320 x 240,
// scale 1; probe LoginProbe): typing, the cursor, the mask and the on-screen keyboard of the
// field; the login command's focus rules and the requests it sends; the logo's slide; the
// settings record with and without the remember box, the password kept only in the credential
// store (a file of the test's own); the quit to the variant choice; the start-up road; the
// server list's parser, its downloads that fail or succeed, its taps, flicks and geometry.
#include "tests/Game/Controller/HostTestLevel.h"

#include "Platform/Security/SecureStore.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include "tests/Support/RecordingHttpServer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace LoginCases
{
class LoginScreenTest : public HostLevelTest
{
protected:
    void SetUp() override
    {
        HostLevelTest::SetUp();
        m_Before = SecureStore::GetStorageFile();
        m_Store = std::filesystem::temp_directory_path() / ("login-tests-" + std::to_string(::getpid())) / "Credentials";
        SecureStore::SetStorageFile(m_Store.string());
    }
    void TearDown() override
    {
        // Back to the runtime's own temporary store (never the user's library folder).
        SecureStore::SetStorageFile(m_Before);
        std::error_code ignored;
        std::filesystem::remove_all(m_Store.parent_path(), ignored);
        HostLevelTest::TearDown();
    }

    static MonoClass* Login() { return ProbeClass("LoginProbe"); }

    static std::string Text(MonoObject* text) { return text != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(text)) : "(null)"; }

    std::filesystem::path m_Store;
    std::string m_Before;
};

MonoArray* Ints(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}
}

using namespace LoginCases;

TEST_F(LoginScreenTest, TheTextFieldTypesMovesItsCursorMasksAndTakesTheKeyboardsText)
{
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"mask", "text 'ab1' masked '***' cursor 3"},
        {"secure keyboard", "keyboard open visible True"},
        {"clear button", "keyboard before 'abc' text '' masked '' cursor 0 keyboard ''"},
        {"soft bar press", "y 225: field False other True; y 215: field True other False;"},
        {"cursor and backspace", "text 'acd' masked '' cursor 1"},
        {"cursor keys locked", "text 'abc' masked '' cursor 3"},
        {"keep case off", "before 'ABc' after 'abc' shown 'abc'"},
        {"long text", "set 45 copied 0"},
        {"filter", "0:a-b c.1@ 2:abc1 3:abc1"},
        {"max length", "length 40 cursor 40"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string raised;
        EXPECT_EQ(Text(CallStatic(Login(), "Field", {NewString(c.name)}, &raised)), c.expected) << raised;
        if (std::string(c.name) == "secure keyboard")
        {
            EXPECT_TRUE(UIKeyboardGetConfiguration().secure) << "a password field's keyboard is secure entry";
            EXPECT_EQ(UIKeyboardGetConfiguration().keyboardType, 1u);
            EXPECT_EQ(UIKeyboardGetConfiguration().placeholder, "title");
        }
    }
}

// The form is the painter's three-field form layout at scale 1 (box 255 x 155 centred on the
// screen's height, fields 115 wide at its right, the check box at the button point), with the
// inner margin ApplyScaleMetrics sets; the third field's place is not used. On a screen too low
// for it (the room above the on-screen keyboard) the whole form moves down until its top is at
// the lowest top that keeps the name field below the offline line.
TEST_F(LoginScreenTest, TheFormIsLaidOutByThePaintersFormLayoutWithTheScalesMargin)
{
    for (int height : {240, 480, 24})
    {
        SCOPED_TRACE(height);
        const std::vector<int32_t> v = IntArray(CallStatic(Login(), "FormLayout", {&height}));
        ASSERT_EQ(v.size(), 14u);
        const int m = v[0], lowest = v[1];
        EXPECT_EQ(m, 5) << "the scale-1 margin";
        const int w = 255, h = 155, x = 160 - w / 2, fx = x + w - 115 - 30;
        const int laid = height / 2 - h / 2, y = laid < lowest ? std::max(lowest, 0) : laid;
        EXPECT_EQ(height == 24, y != laid) << "only the low screen moves the form";
        EXPECT_EQ(std::vector<int32_t>(v.begin() + 2, v.end()),
                  (std::vector<int32_t>{x, y, w, h, fx, y + 10 + m, 115, fx, y + 5 + m + 47, 115, x + 65, y + h - 52}));
    }
}

// A password's scroll follows the measured width of its mask, as the painter draws it: with the
// cursor at the end, (width - 12) - w(mask), never above 0.
TEST_F(LoginScreenTest, APasswordScrollsByTheDrawnWidthOfItsMask)
{
    bool differs = false;
    for (int length : {3, 8, 12, 20})
    {
        SCOPED_TRACE(length);
        const std::vector<int32_t> v = IntArray(CallStatic(Login(), "MaskedScroll", {&length}));
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v[0], v[1]);
        differs |= v[1] != v[2];
    }
    EXPECT_TRUE(differs) << "some length tells the measured width from the table's";
}

// The name is lower-cased and trimmed only for the emptiness test; -52 carries the hash of the
// server text ("ab": 97 x 31 + 98 = 3105 = 0x0C21), -2 the name with its blanks, the password as
// typed and the version text, each a 16-bit length and its bytes.
TEST_F(LoginScreenTest, TheLoginCommandMovesTheFocusOrShowsTheServersAndTheChoiceSendsTheLogin)
{
    const struct
    {
        const char* name;
        const char* password;
        const char* expected;
    } cases[] = {
        {"  Bob ", "", "focus name False password True shown login sent nothing"},
        {"  Bob ", "pw", "focus name True password False shown servers sent -52 00000C21 | -2 00062020626F622000027077000A6D6972656C2D67616D65"},
        {"   ", "pw", "focus name True password False shown login sent nothing"},
        {"", "", "focus name True password False shown login sent nothing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.name + "' '" + c.password + "'");
        std::string raised;
        EXPECT_EQ(Text(CallStatic(Login(), "TryLogin", {NewString(c.name), NewString(c.password), NewString("ab")}, &raised)), c.expected) << raised;
    }
}

TEST_F(LoginScreenTest, TheLogoMovesHalfTheRemainingDistanceEachFrame)
{
    int frames = 9;
    EXPECT_EQ(IntArray(CallStatic(Login(), "Logo", {&frames})), (std::vector<int32_t>{50, 100, 125, 137, 143, 146, 148, 149, 149}));
}

// Remember off: fields 1-4 and 7-9 only, nothing in the credential store, empty fields on the
// next start. Remember on: field 6 written empty, the password in the credential store only.
// A record of the earlier form with its password in field 6: read, and moved on the next save.
TEST_F(LoginScreenTest, TheSettingsRecordNeverHoldsThePasswordAndTheCredentialStoreDoes)
{
    LogCapture log;
    bool off = false, on = true;
    EXPECT_EQ(StringArray(CallStatic(Login(), "SaveAndLoad", {&off, nullptr})),
              (std::vector<std::string>{"version mirel-game", "offset 0", "server text server", "remember False", "checksum 0", "variant chosen True",
                                        "server 3", "end", "credential none", "record holds the password False", "next start '' '' server 3"}));
    EXPECT_EQ(StringArray(CallStatic(Login(), "SaveAndLoad", {&on, nullptr})),
              (std::vector<std::string>{"version mirel-game", "offset 0", "server text server", "remember True", "name Ann", "field 6 ''", "checksum 0",
                                        "variant chosen True", "server 3", "end", "credential secret9", "record holds the password False",
                                        "next start 'Ann' 'secret9' server 3"}));
    EXPECT_EQ(StringArray(CallStatic(Login(), "SaveAndLoad", {&on, NewString("old7")})),
              (std::vector<std::string>{"loaded old7", "version mirel-game", "offset 0", "server text server", "remember True", "name Ann", "field 6 ''",
                                        "checksum 1", "variant chosen True", "server 3", "end", "credential old7"}));
    EXPECT_FALSE(log.Contains("secret9"));
    EXPECT_FALSE(log.Contains("old7"));
    // The store's file: the user's only, the password not in the clear.
    std::error_code error;
    const auto permissions = std::filesystem::status(m_Store, error).permissions();
    ASSERT_FALSE(error) << m_Store;
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LoginScreenTest, MenuCodeThreeAsksAndCommand55ClearsTheChoiceSoTheNextStartOffersIt)
{
    EXPECT_EQ(StringArray(CallStatic(Login(), "QuitToChoose", {})),
              (std::vector<std::string>{"question Quit to choose the game's variant again?", "flag False", "next start choice chosen False"}));
}

// No record: the login form (a first start counts as chosen). Name only: the form. Both: the
// server list, or its download when there is no table. A damaged record is deleted; one of
// another version deletes every stored record.
TEST_F(LoginScreenTest, StartUpGoesToTheFormOrOnToTheServersAndDropsBadRecords)
{
    const struct
    {
        const char* kind;
        const char* expected;
    } cases[] = {
        {"none", "login download False record False other True chosen True"},
        {"name only", "login download False record True other True chosen True"},
        {"both", "servers download False record True other True chosen True"},
        {"both no tables", "login download True record True other True chosen True"},
        {"damaged", "choice download False record False other True chosen False"},
        {"other version", "servers download False record False other False chosen True"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        std::string raised;
        EXPECT_EQ(Text(CallStatic(Login(), "StartUp", {NewString(c.kind)}, &raised)), c.expected) << raised;
    }
}

TEST_F(LoginScreenTest, TheServerListParserTakesWholeListsAndRefusesTheRest)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"x*North\nA:h1:5000\r\nB:h2:5001\r\n", "names (North, A, B) hosts (h1, h2) ports (5000, 5001)"},
        {"x*North\nA:h1:5000\n", "names (North, A) hosts (h1) ports (500)"},
        {"x*G1\nA:h:10\r\n*G2\nB:k:20\r\nC:m:30\r\n", "names (G1, A) hosts (h) ports (10) / names (G2, B, C) hosts (k, m) ports (20, 30)"},
        {"x*T\n", "names (T) hosts () ports ()"},
        {"x*N\nA:h:12:extra\n", "names (N, A) hosts (h) ports (1)"},
        {"no star at all", "refused: the text has no group"},
        {"", "refused: the text is empty"},
        {"x*North", "refused: group 0 has no line feed"},
        {"x*N\nA:h1\n", "refused: line 1 of group 0 has fewer than three fields"},
        {"x*N\nA:h1:50x0\r\n", "refused: line 1 of group 0 has no port number"},
        {"x*N\nA:h::\n", "refused: line 1 of group 0 has no port number"},
        {"x*N\nA:h1:99999999999\r\n", "refused: line 1 of group 0 has no port number"},
        {"x*G\nA:h:1\r\n*H", "refused: group 1 has no line feed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(CallStatic(Login(), "Parse", {NewString(c.text)})), c.expected);
    }
}

// Two addresses: a failure (an empty text, a text without "*") tries the next; after the last
// the failure notice shows, the index is back at 0 and the built-in tables are untouched. A list
// that parses replaces the tables and closes the box.
TEST_F(LoginScreenTest, FailedDownloadsMoveOnAndLeaveTheTablesAndAGoodListReplacesThem)
{
    const std::string failed = "The server list cannot be downloaded. The built-in list is shown.";
    EXPECT_EQ(StringArray(CallStatic(Login(), "Download", {NewStringArray({"no star", "also none"})})),
              (std::vector<std::string>{"before 127.0.0.1:19128 Servers", "url 1 failed False tables 127.0.0.1:19128 Servers",
                                        "url 0 failed True tables 127.0.0.1:19128 Servers"}));
    EXPECT_EQ(StringArray(CallStatic(Login(), "Download", {NewStringArray({"", "x*North\nA:h1:5000\r\n"})})),
              (std::vector<std::string>{"before 127.0.0.1:19128 Servers", "url 1 failed False tables 127.0.0.1:19128 Servers",
                                        "url 0 failed False tables h1:5000 North"}));
    (void)failed;
}

// Rows are the soft bar's size (50 at this screen) high; y counts from the list's top. A quick
// tap (released within 4 frames) on a server logs in 5 frames after the release; a longer touch
// logs in on its release unless the finger moved 10 pixels; a title row logs nothing in. A flick
// of 45 pixels in 4 frames sets the velocity to (45 / 4) x 10 = 110; dragging past the top moves
// the list by half the finger's movement.
TEST_F(LoginScreenTest, TapsLogInOnServerRowsAndFlicksAndDragsMoveTheList)
{
    const int h = 50;
    const struct
    {
        const char* name;
        int servers;
        std::vector<int> events;
        std::vector<std::string> expected;   // after the geometry line
    } cases[] = {
        {"quick tap on the first server", 2, {0, h + h / 2, 2, h + h / 2, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0},
         {"0", "0", "0", "0", "0", "0", "1", "1", "velocity 0 target 0 index 0"}},
        {"quick tap on the second server", 2, {0, 2 * h + 5, 2, 2 * h + 5, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0},
         {"0", "0", "0", "0", "0", "0", "1", "velocity 0 target 0 index 1"}},
        {"longer touch", 2, {0, h + 10, 1, h + 10, 1, h + 10, 1, h + 10, 1, h + 10, 1, h + 10, 2, h + 10},
         {"0", "0", "0", "0", "0", "0", "1", "velocity 0 target 0 index 0"}},
        {"longer touch that moved", 2, {0, h + 10, 1, h + 22, 1, h + 22, 1, h + 22, 1, h + 22, 1, h + 22, 2, h + 22, 3, 0},
         {"0", "0", "0", "0", "0", "0", "0", "0", "velocity 0 target 0 index 0"}},
        {"tap on the title", 2, {0, 10, 2, 10, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0}, {"0", "0", "0", "0", "0", "0", "0", "velocity 0 target 0 index 0"}},
        {"flick of 45 in 4 frames", 20, {0, 100, 1, 90, 3, 0, 3, 0, 3, 0, 2, 45}, {"0", "0", "0", "0", "0", "0", "velocity 110 target 10 index 1"}},
        {"drag past the top", 20, {0, 100, 1, 120}, {"0", "0", "velocity 0 target -10 index 1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int servers = c.servers;
        std::string raised;
        std::vector<std::string> lines = StringArray(CallStatic(Login(), "Touch", {&servers, Ints(c.events)}, &raised));
        ASSERT_FALSE(lines.empty()) << raised;
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.expected);
    }
}

// The largest scroll is rows x 50 - the list's height + 10, and 0 when every row fits.
TEST_F(LoginScreenTest, TheLargestScrollIsZeroWhenEveryRowFits)
{
    for (int servers : {1, 2, 5, 20, 40})
    {
        SCOPED_TRACE(servers);
        const std::vector<int32_t> g = IntArray(CallStatic(Login(), "Geometry", {&servers}));
        ASSERT_EQ(g.size(), 3u);
        EXPECT_EQ(g[2], servers + 1);
        EXPECT_GT(g[1], 0);
        EXPECT_EQ(g[0], std::max(0, (servers + 1) * 50 - g[1] + 10));
        if ((servers + 1) * 50 + 10 <= g[1])
        {
            EXPECT_EQ(g[0], 0);
        }
    }
    int few = 2, many = 40;
    EXPECT_EQ(IntArray(CallStatic(Login(), "Geometry", {&few}))[0], 0) << "three rows fit";
    EXPECT_GT(IntArray(CallStatic(Login(), "Geometry", {&many}))[0], 0);
}

// Over real HTTP from a loopback server: an address that answers 404 is a failure and the next
// one's list replaces the tables; when every address fails the built-in tables stay.
TEST_F(LoginScreenTest, TheServerListIsDownloadedOverHttpAndAFailingAddressMovesOnToTheNext)
{
    RecordingHttpServer server([](const RecordedHttpRequest& request) {
        if (request.target == "/list")
            return RecordingHttpServer::Response(200, "OK", "x*North\nA:h1:5000\r\nB:h2:5001\r\n", {"Content-Type: text/plain"});
        if (request.target == "/broken")
            return RecordingHttpServer::Response(200, "OK", "no group here");
        return RecordingHttpServer::Response(404, "Not Found", "no such list");
    });
    const struct
    {
        const char* name;
        std::vector<std::string> urls;
        const char* expected;
        size_t requests;
    } cases[] = {
        {"missing, then a list", {server.Url("/missing"), server.Url("/list")}, "url 0 failed False tables h1:5000 North", 2},
        {"a list at once", {server.Url("/list")}, "url 0 failed False tables h1:5000 North", 3},
        {"missing, then broken", {server.Url("/missing"), server.Url("/broken")}, "url 0 failed True tables 127.0.0.1:19128 Servers", 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallStatic(Login(), "BeginHttp", {NewStringArray(c.urls)});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool finished = true;
        while (*static_cast<MonoBoolean*>(mono_object_unbox(CallStatic(Login(), "PollHttp", {}))) != 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                finished = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(finished);
        EXPECT_EQ(Text(CallStatic(Login(), "EndHttp", {})), c.expected);
        EXPECT_EQ(server.Requests().size(), c.requests);
    }
}

// The code command's keyboard sends -30 with the code (connecting first); the menus' keyboards
// ask first in variant 0 (yes sends -55 with 4 and the code) and send at once in variant 1;
// empty texts send nothing; the confirm box's no shows the cancelled notice.
TEST_F(LoginScreenTest, TheCodeKeyboardsSendTheirCodesAndTheMenusAskFirstInVariantZero)
{
    const std::string ask = "box 'Send this code to the server?'";
    std::string raised;
    EXPECT_EQ(StringArray(CallStatic(Login(), "Codes", {}, &raised)),
              (std::vector<std::string>{"code empty: nothing", "code 123: -30 0003313233",
                                        "MenuCodeListener empty: box closed sent nothing", "MenuCodeListener 77: " + ask + " sent nothing",
                                        "MenuCodeListener yes: sent -55 0400023737", "MenuCodeListener 78 in variant 1: box 'Connecting...' sent -55 0400023738",
                                        "ServerMenuCodeListener empty: box closed sent nothing", "ServerMenuCodeListener 77: " + ask + " sent nothing",
                                        "ServerMenuCodeListener yes: sent -55 0400023737",
                                        "ServerMenuCodeListener 78 in variant 1: box 'Connecting...' sent -55 0400023738",
                                        "prompt empty: box closed sent nothing", "prompt 79: " + ask + " sent nothing", "no: box 'The code was not sent.'"}))
        << raised;
}
