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

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace LoginCases
{
class LoginScreenTest : public HostLevelTest
{
protected:
    void SetUp() override
    {
        HostLevelTest::SetUp();
        m_Store = std::filesystem::temp_directory_path() / ("login-tests-" + std::to_string(::getpid())) / "Credentials";
        SecureStore::SetStorageFile(m_Store.string());
    }
    void TearDown() override
    {
        SecureStore::SetStorageFile("");
        std::error_code ignored;
        std::filesystem::remove_all(m_Store.parent_path(), ignored);
        HostLevelTest::TearDown();
    }

    static MonoClass* Login() { return ProbeClass("LoginProbe"); }

    static std::string Text(MonoObject* text) { return text != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(text)) : "(null)"; }

    std::filesystem::path m_Store;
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
