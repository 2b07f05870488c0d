// The GameCenter API as scripts use it: the managed social-platform classes, their internal
// calls, the platform side and the game service's stand-in, with the answers delivered by the
// player loop's queued-callbacks step (GameCenter::ExecuteQueuedCallback, run here as the frame).
#include "Platform/GameKit/GKViewControllers.h"
#include "Platform/GameKit/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GameKitService.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenter.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/EncodedImages.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
const char* kSocialNamespace = "MirelEngine.SocialPlatforms.GameCenter";
// DateTime ticks of 1970-01-01 00:00:00.
const int64_t kEpochTicks = 621355968000000000LL;
// A DateTime tick is 100 nanoseconds, so a second holds ten million. A record dated 86400 seconds
// is therefore expected at kEpochTicks plus 864,000,000,000.
const int64_t kTicksPerSecond = 10000000LL;

class GameCenterBindingsTest : public EngineCallTest
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so tests can rely on the scripts image
    // and the platform class being present.
    void SetUp() override
    {
        EngineCallTest::SetUp();
        ASSERT_NE(GetTestScriptsImage(), nullptr);
        // These three live for the whole process: the service's requests and answers, the
        // callbacks still queued, and the platform side's own state. Leftovers in one of them
        // would change the request counts and journals the tests compare.
        GameKitService::Get().Reset();
        GameCenter::ClearQueuedCallbacks();
        GameCenter::ResetState();
        // A fresh local user for each test: the managed side keeps it for the process.
        MonoClass* platform = Platform();
        ASSERT_NE(platform, nullptr);
        MonoObject* none = nullptr;
        // For a field of reference type Mono takes the object pointer itself as the value, not its
        // address, so passing the null pointer stores null. The getter in FriendsCache works the
        // other way and needs the address of a variable.
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), platform), mono_class_get_field_from_name(platform, "m_LocalUser"), none);
        // Reading the journal also empties it, so this call throws away lines left behind by an
        // earlier test.
        Probe("Journal");
    }

    void TearDown() override
    {
        GameKitService::Get().Reset();
        GameCenter::ClearQueuedCallbacks();
        // The base goes last, mirroring SetUp, where it goes first.
        EngineCallTest::TearDown();
    }

    MonoClass* Platform() { return EngineClass("GameCenterPlatform", kSocialNamespace); }

    // Calls a static method of the script class SocialProbe. Callers pass the address of a
    // variable for a value type and the MonoString itself for a string; count is the number of
    // entries in arguments.
    MonoObject* Probe(const char* method, void** arguments = nullptr, int count = 0)
    {
        return InvokeTestStatic("SocialProbe", method, arguments, count);
    }
    std::string ProbeString(const char* method, void** arguments = nullptr, int count = 0)
    {
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(Probe(method, arguments, count)));
    }
    // Reads the boxed result as raw memory without conversion, so T has to match the managed
    // return type exactly: MonoBoolean for a bool, int64_t for a long. A null result comes back as
    // T(), that is zero or false.
    template <typename T>
    T ProbeValue(const char* method, void** arguments = nullptr, int count = 0)
    {
        MonoObject* boxed = Probe(method, arguments, count);
        return boxed != nullptr ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
    }
    // Returns the lines the script callbacks have written since the last read, joined by newlines,
    // and empties the list. A second read with nothing delivered in between gives an empty string,
    // which is how tests show that no callback came.
    std::string Journal() { return ProbeString("Journal"); }

    // An entry point of GameCenterPlatform, as the platform side calls it.
    MonoObject* Entry(const char* method, void** arguments)
    {
        // A parameter count of -1 tells Mono to match by name alone, so this finds the first
        // method of that name and can't tell overloads apart.
        MonoMethod* found = mono_class_get_method_from_name(Platform(), method, -1);
        // ASSERT_NE can't be used in a function that returns a value. The check is therefore an
        // EXPECT followed by an explicit return, which keeps a null method away from
        // mono_runtime_invoke.
        EXPECT_NE(found, nullptr) << method;
        if (found == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(found, nullptr, arguments, &exception);
        // Replaced on each call: it holds the description of the exception from the latest Entry,
        // and tests compare it with an empty string to show that nothing was raised.
        raised = DescribeManagedException(exception);
        return result;
    }
    void EntryInt(const char* method, int value)
    {
        void* arguments[] = {&value};
        Entry(method, arguments);
    }
    // Returns the managed array held in the static field s_friends, not a copy. Comparing two
    // returned pointers therefore tells whether ClearFriends kept the array or replaced it.
    MonoArray* FriendsCache()
    {
        MonoArray* cache = nullptr;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), Platform()), mono_class_get_field_from_name(Platform(), "s_friends"), &cache);
        return cache;
    }

    // Runs one pass of the main loop's callback step. A pass first runs the answers handed over by
    // worker threads, then delivers one queued entry. Two queued entries thus need two calls,
    // while two handed-over answers can arrive in one.
    static void Frame() { GameCenter::ExecuteQueuedCallback(); }

    // Queues a successful answer but sends no request, so the journal stays as it is until a test
    // calls Authenticate. With fromWorkerThread set, the test must also join the workers before it
    // looks at the result.
    static void SignIn(bool fromWorkerThread)
    {
        GKAnswer answer;
        answer.success = true;
        answer.fromWorkerThread = fromWorkerThread;
        answer.localPlayer.alias = "Ana";
        answer.localPlayer.playerID = "G:token-7781";
        GameKitService::Get().QueueAnswer(GKRequestKind::Authenticate, answer);
    }

    // Signs in on the calling thread and consumes the "auth True" line, so the test that follows
    // starts with an empty journal and one Authenticate request already counted. A failed ASSERT
    // in here leaves this helper, not the calling test.
    void Authenticated()
    {
        SignIn(false);
        Probe("Authenticate");
        Frame();
        ASSERT_EQ(Journal(), "auth True");
    }
};
}

// The journal is read without a Frame(). Together with zero requests and an empty queue, this
// shows that the refusal happens before the service is asked and that the script's callback runs
// inside the ReportScore call itself.
TEST_F(GameCenterBindingsTest, ReportScoreWhileNotAuthenticated_CallsBackFalseAtOnce_WithoutTheService)
{
    LogCapture log;
    int64_t score = 10;
    void* arguments[] = {&score};
    Probe("ReportScore", arguments, 1);
    EXPECT_EQ(Journal(), "score False");
    EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::ReportScore), 0);
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 0u);
    EXPECT_EQ(log.Count(), 1u) << "the refused request is logged";
}

// The answer comes on a thread of the service; the script's callback runs on the main thread,
// in the frame after, with the local user filled. The player's identifier is never logged.
TEST_F(GameCenterBindingsTest, AuthenticationAnsweredOnAWorkerThread_CallsBackOnTheMainThreadNextFrame)
{
    LogCapture log;
    SignIn(true);
    Probe("Authenticate");
    // Waits until the service's thread has given its answer. Without it, the empty journal below
    // could merely mean that the answer was late, and the handover count would depend on timing.
    GameKitService::Get().JoinWorkers();
    EXPECT_EQ(Journal(), "") << "nothing before the frame";
    EXPECT_EQ(GameCenter::PendingHandoverCount(), 1u) << "handed to the main thread";
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 0u);
    Frame();
    EXPECT_EQ(Journal(), "auth True");
    // The first field is the authenticated flag; the last two are the alias and player identifier
    // that SignIn put into the answer.
    EXPECT_EQ(ProbeString("LocalUser"), "True|False|Ana|G:token-7781");

    // The value is larger than 32 bits can hold (2^32 is 4,294,967,296), so a cut to int anywhere
    // between script and service would show up in asked.value.
    int64_t score = 123456789012LL;
    void* arguments[] = {&score};
    GKAnswer reported;
    reported.success = true;
    reported.fromWorkerThread = true;
    GameKitService::Get().QueueAnswer(GKRequestKind::ReportScore, reported);
    Probe("ReportScore", arguments, 1);
    GameKitService::Get().JoinWorkers();
    EXPECT_EQ(Journal(), "");
    Frame();
    EXPECT_EQ(Journal(), "score True");
    const GKRequestArguments asked = GameKitService::Get().LastArguments(GKRequestKind::ReportScore);
    EXPECT_EQ(asked.value, 123456789012LL);
    EXPECT_EQ(asked.identifier, "board");
    EXPECT_EQ(log.CountContaining("token-7781"), 0u);
}

// Calls the wrapper directly with raw results. The script callback registered by Authenticated()
// is still in place after it has run, which is why each case reaches the journal without a new
// Authenticate.
TEST_F(GameCenterBindingsTest, AuthenticateResults_OnlyOneIsSuccess_AndAnAuthenticatedPlayerIsAnsweredAtOnce)
{
    Authenticated();
    const struct
    {
        int result;
        const char* expected;
    } cases[] = {{0, "auth False"}, {1, "auth True"}, {2, "auth False"}, {-1, "auth False"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.result);
        EntryInt("AuthenticateCallbackWrapper", c.result);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(Journal(), c.expected);
    }

    // The last case delivered "auth False", but that went to the script callback alone; the
    // service still holds the player as signed in. The count stays at the one request made by
    // Authenticated().
    Probe("Authenticate");
    EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::Authenticate), 1) << "not asked again";
    EXPECT_EQ(Journal(), "auth True") << "an authenticated player is answered at once";
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 0u);
}

// The refusal is logged with the trailing newline as part of the message, and no request goes out.
// The journal is read after a frame, so the test doesn't fix whether the failure arrives at once
// or queued.
TEST_F(GameCenterBindingsTest, LoadFriendsBeforeAuthentication_LogsAndAnswersFailure)
{
    LogCapture log;
    Probe("LoadFriends");
    EXPECT_EQ(log.CountContaining("Must authenticate first\n"), 1u);
    EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::LoadFriends), 0);
    Frame();
    EXPECT_EQ(Journal(), "friends False");
}

TEST_F(GameCenterBindingsTest, FriendsAnsweredOnAWorkerThread_FillTheLocalUserOnTheMainThread)
{
    Authenticated();
    GKAnswer friends;
    friends.success = true;
    friends.fromWorkerThread = true;
    // The third value of a player becomes the friend flag. Bo has 1 and Cy has 2, so the two also
    // cover the rule that a value other than 1 is no friend.
    friends.players = {{"Bo", "G:2", 1}, {"Cy", "G:3", 2}};
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadFriends, friends);
    Probe("LoadFriends");
    GameKitService::Get().JoinWorkers();
    // The worker has finished here, yet the local user has no friends: the answer has been handed
    // over, and managed objects are filled in the frame.
    EXPECT_EQ(ProbeValue<int>("FriendCount"), 0);
    Frame();
    EXPECT_EQ(Journal(), "friends True");
    ASSERT_EQ(ProbeValue<int>("FriendCount"), 2);
    int index = 0;
    void* first[] = {&index};
    EXPECT_EQ(ProbeString("Friend", first, 1), "Bo|G:2|True");
    // The argument array holds the address of index, so changing the variable is enough to ask for
    // the next element; the array need not be built again. Later tests use the same pattern.
    index = 1;
    EXPECT_EQ(ProbeString("Friend", first, 1), "Cy|G:3|False") << "only 1 counts as a friend";
}

TEST_F(GameCenterBindingsTest, AchievementAndScoreArraysAnsweredOnAWorkerThread_ArriveConvertedNextFrame)
{
    Authenticated();
    GKAnswer achievements;
    achievements.success = true;
    achievements.fromWorkerThread = true;
    // An achievement's last number is its date in seconds since the epoch. The value 86400 makes
    // the first one 1970-01-02, which is checked in ticks below.
    achievements.achievements = {{"first", 50.0, false, false, 86400}, {"second", 100.0, true, true, 0}};
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadAchievements, achievements);
    GKAnswer scores;
    scores.success = true;
    scores.fromWorkerThread = true;
    scores.scores = {{"board", 123456789012LL, 0, "123", "G:9", 1}, {"board", 5, 0, "5", "G:8", 2}};
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadScores, scores);

    // Joined in between: the two answers then reach the queue in this order.
    Probe("LoadAchievements");
    GameKitService::Get().JoinWorkers();
    Probe("LoadScores");
    GameKitService::Get().JoinWorkers();
    // The probe reports -1 until an array has been delivered, which keeps "nothing yet" apart from
    // an empty array.
    EXPECT_EQ(ProbeValue<int>("AchievementCount"), -1);
    // One frame is enough for both answers because the handed-over ones are run together at the
    // start of the pass. Their journal lines keep the order in which the workers were joined.
    Frame();
    EXPECT_EQ(Journal(), "achievements True\nscores True");
    ASSERT_EQ(ProbeValue<int>("AchievementCount"), 2);
    int index = 0;
    void* arguments[] = {&index};
    EXPECT_EQ(ProbeString("AchievementID", arguments, 1), "first");
    EXPECT_EQ(ProbeValue<int64_t>("AchievementDateTicks", arguments, 1), kEpochTicks + 86400 * kTicksPerSecond);
    EXPECT_EQ(ProbeValue<double>("AchievementPercent", arguments, 1), 50.0);
    index = 1;
    EXPECT_EQ(ProbeString("AchievementID", arguments, 1), "second");
    // Two scores were answered for "board", with values 123456789012 and 5, but the script
    // receives one. The value check below shows it is the first, again one that needs 64 bits.
    ASSERT_EQ(ProbeValue<int>("ScoreCount"), 1) << "the first score of the category";
    index = 0;
    EXPECT_EQ(ProbeValue<int64_t>("ScoreValue", arguments, 1), 123456789012LL);
}

// Builds the records directly through the probe and checks how raw integers turn into managed
// values, with no request and no frame involved.
TEST_F(GameCenterBindingsTest, RecordConversions)
{
    const struct
    {
        const char* name;
        int seconds;
        int64_t ticks;
    } dates[] = {
        {"epoch", 0, kEpochTicks},
        {"one day: 1970-01-02", 86400, kEpochTicks + 86400 * kTicksPerSecond},
        {"before the epoch", -1, kEpochTicks - kTicksPerSecond},
    };
    for (const auto& c : dates)
    {
        SCOPED_TRACE(c.name);
        int seconds = c.seconds;
        void* arguments[] = {&seconds};
        // Achievement and score records are checked with the same table, since both turn seconds
        // into a date by the same rule.
        EXPECT_EQ(ProbeValue<int64_t>("AchievementRecordDateTicks", arguments, 1), c.ticks);
        EXPECT_EQ(ProbeValue<int64_t>("ScoreRecordDateTicks", arguments, 1), c.ticks);
    }

    const struct
    {
        int value;
        bool isFriend;
    } friends[] = {{0, false}, {1, true}, {2, false}, {-1, false}};
    for (const auto& c : friends)
    {
        SCOPED_TRACE(c.value);
        int value = c.value;
        void* arguments[] = {&value};
        EXPECT_EQ(ProbeValue<MonoBoolean>("ProfileRecordIsFriend", arguments, 1) != 0, c.isFriend);
    }

    const struct
    {
        int completed, hidden;
        double percent;
        const char* expected;
    } flags[] = {{0, 0, 0.0, "False|False|True"}, {1, 0, 42.5, "True|False|True"}, {2, 7, 100.0, "True|True|True"}};
    // Here non-zero counts as true: completed 2 and hidden 7 both give True. This differs from the
    // friend value above, where 2 gives False, so the two conversions can't be swapped for each
    // other.
    for (const auto& c : flags)
    {
        SCOPED_TRACE(c.expected);
        int completed = c.completed, hidden = c.hidden;
        double percent = c.percent;
        void* arguments[] = {&completed, &hidden, &percent};
        EXPECT_EQ(ProbeString("AchievementRecordFlags", arguments, 3), c.expected);
    }
}

// The array must survive a call with its own length and be replaced by one with another length. It
// follows that ClearFriends doesn't empty a kept array; a caller has to overwrite each slot
// through SetFriends.
TEST_F(GameCenterBindingsTest, ClearFriends_KeepsAnArrayOfTheSameSize_ReplacesOtherwise)
{
    EntryInt("ClearFriends", 3);
    MonoArray* first = FriendsCache();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ScriptingArrayLength(first), 3);
    MonoClass* record = EngineClass("GcUserProfileData", kSocialNamespace);
    // The record is a value type, so it is built boxed to let its fields be set by name.
    // SetFriends is then given the unboxed data, which is how mono_runtime_invoke takes a struct
    // argument.
    MonoObject* boxed = mono_object_new(mono_domain_get(), record);
    mono_field_set_value(boxed, mono_class_get_field_from_name(record, "userName"), ScriptingStringNew("Di"));
    int index = 1;
    void* arguments[] = {mono_object_unbox(boxed), &index};
    Entry("SetFriends", arguments);
    EXPECT_EQ(raised, "");
    // The array has length 3, so 5 lies outside it. The argument array still points at index, and
    // the second SetFriends call therefore sees the new value.
    index = 5;
    LogCapture log;
    Entry("SetFriends", arguments);
    EXPECT_EQ(raised, "") << "an index outside is logged, not raised";
    EXPECT_EQ(log.Count(), 1u);

    EntryInt("ClearFriends", 3);
    // Compares the object itself, not its contents: the same length must leave the very same array
    // in the static field.
    EXPECT_EQ(FriendsCache(), first);
    EXPECT_NE(mono_array_get(first, MonoObject*, 1), nullptr) << "the old elements stay";
    // A new length gives a new array with empty slots, so the record stored at index 1 is not
    // carried over.
    EntryInt("ClearFriends", 4);
    MonoArray* second = FriendsCache();
    ASSERT_NE(second, first);
    ASSERT_EQ(ScriptingArrayLength(second), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mono_array_get(second, MonoObject*, i), nullptr);
}

// The eight defaults are joined into one string, so one comparison covers them and a failure
// prints the whole set.
TEST_F(GameCenterBindingsTest, NewLeaderboardDefaults)
{
    EXPECT_EQ(ProbeString("NewLeaderboardDefaults"), "True|True|AllTime|Global|True|True|False|True");
}

// Two leaderboard loads make two bridges; GetLoading answers for the first bridge of the board;
// the answer fills the board through its bridge and ends the loading.
TEST_F(GameCenterBindingsTest, LeaderboardBridges_GetLoading_AndTheirAnswers)
{
    EXPECT_FALSE(ProbeValue<MonoBoolean>("UnknownBoardLoading")) << "not authenticated";
    Authenticated();
    Probe("LoadTwoBoards");
    // With no answer queued, the two requests stay open in the service. An answer queued later
    // completes the oldest one, which is how the test finishes the first board while the second
    // goes on loading.
    EXPECT_EQ(GameKitService::Get().WaitingRequests(GKRequestKind::LoadLeaderboard), 2);
    const GKRequestArguments asked = GameKitService::Get().LastArguments(GKRequestKind::LoadLeaderboard);
    // The latest request is for "second", so the boards were asked for in the order in which the
    // script loaded them.
    EXPECT_EQ(asked.identifier, "second");
    EXPECT_EQ(asked.from, 1);
    EXPECT_EQ(asked.count, 10);
    EXPECT_EQ(asked.playerScope, 0);
    EXPECT_EQ(asked.timeScope, 2);
    EXPECT_TRUE(asked.playerIDs.empty());
    EXPECT_TRUE(ProbeValue<MonoBoolean>("FirstBoardLoading"));
    EXPECT_TRUE(ProbeValue<MonoBoolean>("SecondBoardLoading"));
    EXPECT_FALSE(ProbeValue<MonoBoolean>("UnknownBoardLoading"));

    GKAnswer board;
    board.success = true;
    board.fromWorkerThread = true;
    board.title = "Best";
    board.maxRange = 77;
    board.hasLocalScore = true;
    board.localScore = {"first", 31, 0, "31", "G:token-7781", 4};
    board.scores = {{"first", 1, 0, "1", "G:1", 1}, {"first", 2, 0, "2", "G:2", 2}, {"first", 3, 0, "3", "G:3", 3}};
    // Completes the waiting request for "first" from a worker thread. The bridge is filled in the
    // frame after the join, so the title still has its default value before that.
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadLeaderboard, board);
    GameKitService::Get().JoinWorkers();
    EXPECT_EQ(ProbeString("FirstBoardTitle"), "unnamed") << "nothing before the frame";
    Frame();
    EXPECT_EQ(Journal(), "board True");
    EXPECT_FALSE(ProbeValue<MonoBoolean>("FirstBoardLoading"));
    // The second board's request has had no answer, so finishing the first must not touch its
    // state.
    EXPECT_TRUE(ProbeValue<MonoBoolean>("SecondBoardLoading"));
    EXPECT_EQ(ProbeString("FirstBoardTitle"), "Best");
    EXPECT_EQ(ProbeValue<int>("FirstBoardScoreCount"), 3);
    EXPECT_EQ(ProbeValue<int64_t>("FirstBoardLocalScore"), 31);
    int range = 77;
    void* arguments[] = {&range};
    EXPECT_TRUE(ProbeValue<MonoBoolean>("FirstBoardMaxRangeIs", arguments, 1));
    // GetLoading works on leaderboard objects of the platform's own class. Another kind of object
    // must raise a managed InvalidCast that script code can catch.
    EXPECT_TRUE(ProbeValue<MonoBoolean>("LoadingOfANonLeaderboardRaisesInvalidCast"));
}

// A leaderboard with a user filter asks for those players, ranks 1 to 10 of everyone, in its
// time scope; users are loaded by identifier into the users cache.
TEST_F(GameCenterBindingsTest, LeaderboardForUsers_AndLoadUsers_PassThePlayerIdentifiers)
{
    Authenticated();
    Probe("LoadBoardForUsers");
    const GKRequestArguments board = GameKitService::Get().LastArguments(GKRequestKind::LoadLeaderboard);
    EXPECT_EQ(board.identifier, "friends");
    // The identifiers are compared as a whole vector, so their number and order count as well as
    // their values.
    EXPECT_EQ(board.playerIDs, (std::vector<std::string>{"G:5", "G:6"}));
    EXPECT_EQ(board.from, 1);
    EXPECT_EQ(board.count, 10);
    EXPECT_EQ(board.playerScope, 0);
    EXPECT_EQ(board.timeScope, 1);

    GKAnswer users;
    users.success = true;
    users.fromWorkerThread = true;
    users.players = {{"Eve", "G:5", 0}, {"Fay", "G:6", 1}};
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadUsers, users);
    Probe("LoadUsers");
    EXPECT_EQ(GameKitService::Get().LastArguments(GKRequestKind::LoadUsers).playerIDs, (std::vector<std::string>{"G:5", "G:6"}));
    GameKitService::Get().JoinWorkers();
    Frame();
    EXPECT_EQ(Journal(), "users Eve,Fay True");
}

// Works on a bare bridge object to follow the life of its native handle: none at first, one after
// a load, a new one after a second load, and none again after Dispose.
TEST_F(GameCenterBindingsTest, DisposeTwiceIsHarmless_AndADisposedBridgeIsNotLoading)
{
    MonoClass* klass = EngineClass("GcLeaderboard", kSocialNamespace);
    // mono_object_new allocates zeroed memory and runs no constructor, so the bridge starts
    // without a handle and Loading has to cope with that.
    MonoObject* bridge = mono_object_new(mono_domain_get(), klass);
    MonoMethod* dispose = mono_class_get_method_from_name(klass, "Dispose", 0);
    MonoMethod* loading = mono_class_get_method_from_name(klass, "Loading", 0);
    MonoMethod* load = mono_class_get_method_from_name(klass, "Internal_LoadScores", 5);
    ASSERT_TRUE(dispose != nullptr && loading != nullptr && load != nullptr);
    // Invokes Loading and unboxes the result. No exception pointer is passed, so a raised
    // exception would not be collected here as it is for the Dispose calls.
    auto isLoading = [&]() { return *static_cast<MonoBoolean*>(mono_object_unbox(mono_runtime_invoke(loading, bridge, nullptr, nullptr))) != 0; };

    EXPECT_FALSE(isLoading()) << "no handle yet";
    int from = 1, count = 10, playerScope = 0, timeScope = 2;
    // Order and kinds have to match the five parameters of Internal_LoadScores: the string object
    // itself, then the addresses of four ints.
    void* arguments[] = {ScriptingStringNew("b"), &from, &count, &playerScope, &timeScope};
    mono_runtime_invoke(load, bridge, arguments, nullptr);
    EXPECT_TRUE(isLoading());
    mono_runtime_invoke(load, bridge, arguments, nullptr);   // a second load lets the first handle go
    EXPECT_TRUE(isLoading());
    MonoObject* exception = nullptr;
    mono_runtime_invoke(dispose, bridge, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    // The handle is already gone at this point, so the second call must do nothing and raise
    // nothing.
    mono_runtime_invoke(dispose, bridge, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_FALSE(isLoading());
    // The service answers the released requests: the callback still comes, nothing is filled.
    GKAnswer answer;
    answer.success = true;
    // Both loads are still waiting in the service although their handles were released, so two
    // answers are needed to complete them. No value is checked afterwards: the test passes when
    // delivering them to a disposed bridge causes no failure.
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadLeaderboard, answer);
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadLeaderboard, answer);
    Frame();
}

// A device without the service: the warning once, false and empty queries, failure answers.
TEST_F(GameCenterBindingsTest, WithoutTheService_WarnsOnce_AndAnswersWithFailure)
{
    GameKitService::Get().SetAvailable(false);
    LogCapture log;
    Probe("Authenticate");
    Probe("LoadFriends");
    EXPECT_EQ(log.CountContaining("Warning, GameCenter is not supported on this device\n"), 1u);
    // Called directly as an entry point, to show that the platform's own query answers false when
    // there is no service.
    MonoObject* authenticated = Entry("Internal_Authenticated", nullptr);
    ASSERT_NE(authenticated, nullptr);
    EXPECT_FALSE(*static_cast<MonoBoolean*>(mono_object_unbox(authenticated)));
    // One frame is enough: the authentication failure came at once and left the friends failure as
    // the one entry to deliver.
    Frame();
    EXPECT_EQ(Journal(), "auth False\nfriends False");
    EXPECT_EQ(ProbeString("LocalUser"), "False|False||") << "filled from the empty answers of the missing service";
    EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::Authenticate), 0);

    GameCenter::ReportProgress("a", 1.0);   // the platform side on its own answers failure too
    GameCenter::ResetAllAchievements();
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 2u);
    Frame();
    // Four requests have been made without the service by now, and the warning still stands in the
    // log once.
    EXPECT_EQ(log.CountContaining("Warning, GameCenter is not supported on this device\n"), 1u);
}

// The flag arrives as a byte, so values other than 0 and 1 are possible. Both 2 and 255 must
// switch the banner on, which a comparison with 1 would miss.
TEST_F(GameCenterBindingsTest, ShowDefaultAchievementBanner_AnyNonZeroIsTrue)
{
    for (int value : {0, 1, 2, 255})
    {
        SCOPED_TRACE(value);
        MonoBoolean flag = static_cast<MonoBoolean>(value);
        void* arguments[] = {&flag};
        Entry("Internal_ShowDefaultAchievementBanner", arguments);
        EXPECT_EQ(GameCenter::GetShowDefaultAchievementBanner(), value != 0);
    }
}

// ---- the bridge's flows: what reaches managed code at once, what waits for its pass

namespace
{
// Gives null for a null wrapper and also for an object that isn't a Texture2D, so one null check
// in a test covers both.
Texture2D* TextureOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? dynamic_cast<Texture2D*>(ScriptingWrapperToObject(wrapper)) : nullptr;
}

// A successful answer with no content. A default-constructed GKAnswer stands for failure, which is
// why the tests of failed requests use GKAnswer directly.
GKAnswer Answered(bool fromWorkerThread = false)
{
    GKAnswer answer;
    answer.success = true;
    answer.fromWorkerThread = fromWorkerThread;
    return answer;
}

// Adds what the tests of timing and system version need. These tests change the device's system
// version, so the settings are put back after each of them and don't reach tests of the base
// fixture.
class GameCenterBridgeTest : public GameCenterBindingsTest
{
protected:
    void TearDown() override
    {
        UIDeviceResetSettings();
        GameCenterBindingsTest::TearDown();
    }
    // The cached achievements the progress reports are checked against.
    void CacheAchievements(std::vector<GKAchievementInfo> achievements)
    {
        // The answer comes on the calling thread, so the array reaches the script inside the
        // LoadAchievements call and no Frame() is needed. The test must have signed in before.
        GKAnswer loaded = Answered();
        loaded.achievements = std::move(achievements);
        GameKitService::Get().QueueAnswer(GKRequestKind::LoadAchievements, loaded);
        Probe("LoadAchievements");
        ASSERT_EQ(Journal(), "achievements True") << "the array is delivered at once";
    }
    // Takes the route a script would take, through the managed classes; tests of the platform side
    // alone call GameCenter::ReportProgress instead.
    void ReportProgress(const char* identifier, double percent)
    {
        void* arguments[] = {ScriptingStringNew(identifier), &percent};
        Probe("ReportProgress", arguments, 2);
    }
};
}

TEST_F(GameCenterBridgeTest, WithoutTheService_AuthenticationAnswersFailureAtOnce)
{
    GameKitService::Get().SetAvailable(false);
    Probe("Authenticate");
    // Authentication is the exception among the failures: friends, progress and reset answers wait
    // in the queue, while this one is delivered inside the call.
    EXPECT_EQ(Journal(), "auth False") << "before any frame";
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 0u);

    GameKitService::Get().SetAvailable(true);
    UIDeviceSetSystemVersion("4.0");
    // The support state and the once-only warning belong to the platform side. Without this reset,
    // the warning given for the first call would keep the second from logging, and the count below
    // would be 0.
    GameCenter::ResetState();
    LogCapture log;
    Probe("Authenticate");
    EXPECT_EQ(Journal(), "auth False") << "a system before 4.1 has no game service";
    EXPECT_EQ(log.CountContaining("Warning, GameCenter is not supported on this device\n"), 1u);
    EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::Authenticate), 0);
}

// Reports that don't rise above the cached percentage are answered with false and never reach the
// service. The cases depend on their order, because a successful report also updates the cache: 90
// replaces 80, so 85 is refused, and "new" is stored at 10, so 5 is refused.
TEST_F(GameCenterBridgeTest, Progress_AgainstTheCache)
{
    Authenticated();
    CacheAchievements({{"eighty", 80.0, false, false, 0}, {"done", 100.0, true, false, 0}});
    const struct
    {
        const char* name;
        const char* identifier;
        double percent;
        bool reported;
        double reportedPercent;
    } cases[] = {
        {"below the cached 80 %", "eighty", 50.0, false, 0.0},
        {"equal to the cached value", "eighty", 80.0, false, 0.0},
        {"a completed one", "done", 100.0, false, 0.0},
        {"above the cached value", "eighty", 90.0, true, 90.0},
        {"below the new cached 90 %", "eighty", 85.0, false, 0.0},
        {"one not in the cache", "new", 10.0, true, 10.0},
        {"the new one is cached now", "new", 5.0, false, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int before = GameKitService::Get().RequestCount(GKRequestKind::ReportProgress);
        // An answer is queued just where a request is expected. An unused one would stay in the
        // service and be taken by a later case.
        if (c.reported)
            GameKitService::Get().QueueAnswer(GKRequestKind::ReportProgress, Answered());
        ReportProgress(c.identifier, c.percent);
        EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::ReportProgress), before + (c.reported ? 1 : 0));
        if (c.reported)
        {
            EXPECT_EQ(GameKitService::Get().LastArguments(GKRequestKind::ReportProgress).percent, c.reportedPercent);
        }
        EXPECT_EQ(Journal(), "") << "queued, not at once";
        // A refused report also goes through the queue, so a script sees the same timing whether
        // or not the service was asked.
        EXPECT_EQ(GameCenter::QueuedCallbackCount(), 1u);
        Frame();
        EXPECT_EQ(Journal(), c.reported ? "progress True" : "progress False");
    }
    EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::LoadAchievements), 1) << "the cache is not loaded again";
}

TEST_F(GameCenterBridgeTest, Progress_WithoutACache_LoadsItFirst_AndAFailedLoadEndsSilently)
{
    Authenticated();
    LogCapture log;
    // The default answer is a failure, so the cache stays unfilled and the report ends there, with
    // a log line but no journal entry.
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadAchievements, GKAnswer());
    ReportProgress("first", 40.0);
    EXPECT_EQ(log.CountContaining("Failed to populate achievement cache\n"), 1u);
    Frame();
    EXPECT_EQ(Journal(), "") << "no callback after a failed cache fill";
    EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::ReportProgress), 0);

    // The failed attempt left no cache, so this second report makes the platform load it again.
    // The answer holds 60 %, and the waiting report of 40 % is then compared with it and refused.
    GKAnswer loaded = Answered(true);
    loaded.achievements = {{"first", 60.0, false, false, 0}};
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadAchievements, loaded);
    ReportProgress("first", 40.0);
    GameKitService::Get().JoinWorkers();
    // One pass does both steps: the handover fills the cache and queues the refusal, and the same
    // pass delivers it.
    Frame();
    EXPECT_EQ(Journal(), "progress False") << "60 % cached";
    EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::ReportProgress), 0);
}

TEST_F(GameCenterBridgeTest, ZeroFriends_ClearTheListAtOnce_AndTriggerInTheNextPass)
{
    Authenticated();
    // Gives the cache three slots first, so that the length of 0 below can come from nothing but
    // the friends answer.
    EntryInt("ClearFriends", 3);
    ASSERT_EQ(ScriptingArrayLength(FriendsCache()), 3);
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadFriends, Answered());
    Probe("LoadFriends");
    EXPECT_EQ(ScriptingArrayLength(FriendsCache()), 0) << "ClearFriends 0 at once";
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 1u);
    Frame();
    EXPECT_EQ(Journal(), "friends True") << "TriggerFriendsCallbackWrapper with 1";
    EXPECT_EQ(ProbeValue<int>("FriendCount"), 0);
}

// Both answers arrive on the calling thread and go into the queue in call order. A pass delivers
// one entry, so the reset result waits for the second frame and the third finds nothing.
TEST_F(GameCenterBridgeTest, TwoEntriesQueuedInOneFrame_ArriveInTwoConsecutiveFrames_OldestFirst)
{
    Authenticated();
    GameKitService::Get().QueueAnswer(GKRequestKind::ReportScore, Answered());
    GKAnswer failedReset;
    GameKitService::Get().QueueAnswer(GKRequestKind::ResetAchievements, failedReset);
    int64_t score = 5;
    void* arguments[] = {&score};
    Probe("ReportScore", arguments, 1);
    Probe("ResetAchievements");
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 2u);
    const char* frames[] = {"score True", "reset False", ""};
    for (const char* expected : frames)
    {
        SCOPED_TRACE(expected);
        Frame();
        EXPECT_EQ(Journal(), expected);
    }
}

// Answers completed on a service thread: their records reach managed code at the start of the
// next pass, on the main thread, and the trigger entry after them.
TEST_F(GameCenterBridgeTest, WorkerThreadFriends_RecordsBeforeTheirTrigger_InTheNextPass)
{
    Authenticated();
    GKAnswer friends = Answered(true);
    friends.players = {{"Bo", "G:2", 1}};
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadFriends, friends);
    Probe("LoadFriends");
    GameKitService::Get().JoinWorkers();
    EXPECT_EQ(GameCenter::PendingHandoverCount(), 1u);
    EXPECT_EQ(ScriptingArrayLength(FriendsCache()), 0);
    Frame();
    EXPECT_EQ(Journal(), "friends True") << "records, photos and trigger in one pass: the trigger was queued by the handover";
    EXPECT_EQ(ProbeValue<int>("FriendCount"), 1);
}

TEST_F(GameCenterBridgeTest, ALeaderboardWithoutALocalScore_StillGetsItsRangeAndTitle)
{
    Authenticated();
    Probe("LoadTwoBoards");
    GKAnswer board = Answered();
    board.title = "Weekly";
    board.maxRange = 12;
    // The date of 86400 seconds shows up in the log line below as 1970-01-02, and score numbers in
    // the log start at 0.
    board.scores = {{"first", 9, 86400, "9 pts", "G:other-1", 1}};
    LogCapture log;
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadLeaderboard, board);
    // The waiting request is answered on the calling thread, so title, range and scores are set
    // without a frame. The script's callback is queued all the same and comes with Frame() below.
    EXPECT_EQ(ProbeString("FirstBoardTitle"), "Weekly") << "at once";
    int range = 12;
    void* arguments[] = {&range};
    EXPECT_TRUE(ProbeValue<MonoBoolean>("FirstBoardMaxRangeIs", arguments, 1));
    EXPECT_EQ(ProbeValue<int>("FirstBoardScoreCount"), 1);
    EXPECT_EQ(log.CountContaining("No local player score found\n"), 1u);
    EXPECT_EQ(log.CountContaining("Nr 0: 9 pts - 1970-01-02 00:00:00 +0000\n"), 1u);
    EXPECT_EQ(log.CountContaining("G:other-1"), 0u) << "other players' identifiers stay out of the log";
    Frame();
    EXPECT_EQ(Journal(), "board True");
}

// Photos become textures of format 5 without mip maps; without a photo, a 76 x 76 placeholder.
// Before system version 5.0 there are no photos: the records carry the placeholder.
TEST_F(GameCenterBridgeTest, Photos_BecomeTextures_FromSystemVersion50)
{
    EncodedImages::PNGDescription png;
    png.width = 3;
    png.height = 2;
    // Colour type 6 is RGB with alpha in the PNG format, which matches the four channels asked of
    // PatternRows8.
    png.colorType = 6;
    png.rows = EncodedImages::PatternRows8(3, 2, 4);
    GKImageAnswer photo;
    photo.hasImage = true;
    photo.png = EncodedImages::WritePNG(png);
    photo.width = 3;
    photo.height = 2;
    GKImageAnswer missing;
    missing.hasError = true;
    missing.errorCode = 3;
    missing.errorDomain = "GKErrorDomain";
    missing.errorDescription = "no photo";

    const struct
    {
        const char* version;
        int photoRequests;
        int friendWidth;   // of Bo, who has a photo from 5.0 on
    } cases[] = {{"4.3", 0, 76}, {"5.0", 3, 3}, {"6.1", 3, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Each version needs its own start, since the photo count would otherwise run on and the
        // platform side would keep its state. The photos and the version are set after the resets
        // for the same reason.
        GameKitService::Get().Reset();
        GameCenter::ResetState();
        UIDeviceSetSystemVersion(c.version);
        GameKitService::Get().SetPlayerPhoto("G:1", photo);
        GameKitService::Get().SetPlayerPhoto("G:2", photo);
        GameKitService::Get().SetPlayerPhoto("G:3", missing);
        GKAnswer signIn = Answered();
        signIn.localPlayer.playerID = "G:1";
        GameKitService::Get().QueueAnswer(GKRequestKind::Authenticate, signIn);
        LogCapture log;
        Probe("Authenticate");
        Frame();
        EXPECT_EQ(Journal(), "auth True");
        Texture2D* local = TextureOf(Probe("LocalUserImage"));
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->GetDataWidth(), c.photoRequests > 0 ? 3 : 76);
        EXPECT_EQ(local->GetTextureFormat(), 5);
        EXPECT_FALSE(local->HasMipMap());

        GKAnswer friends = Answered();
        friends.players = {{"Bo", "G:2", 1}, {"Cy", "G:3", 1}};
        GameKitService::Get().QueueAnswer(GKRequestKind::LoadFriends, friends);
        Probe("LoadFriends");
        Frame();
        EXPECT_EQ(Journal(), "friends True");
        EXPECT_EQ(GameKitService::Get().PhotoRequestCount(), c.photoRequests);
        int index = 0;
        void* first[] = {&index};
        Texture2D* boImage = TextureOf(Probe("FriendImage", first, 1));
        ASSERT_NE(boImage, nullptr);
        EXPECT_EQ(boImage->GetDataWidth(), c.friendWidth);
        EXPECT_FALSE(boImage->HasMipMap());
        index = 1;
        Texture2D* cyImage = TextureOf(Probe("FriendImage", first, 1));
        ASSERT_NE(cyImage, nullptr);
        EXPECT_EQ(cyImage->GetDataWidth(), 76) << "no photo: the placeholder";
        EXPECT_EQ(cyImage->GetDataHeight(), 76);
        // Cy's photo is the one that fails, so the line appears once where photos are asked for
        // and not at all on 4.3.
        EXPECT_EQ(log.CountContaining("The user probably does not have a profile photo set up\n"), c.photoRequests > 0 ? 1u : 0u);
    }
}

// The banner needs both the script's flag and a system of at least 5.0. The request itself is made
// in all four cases; just its banner setting differs.
TEST_F(GameCenterBridgeTest, TheCompletionBanner_IsAskedForFromSystemVersion50)
{
    const struct
    {
        const char* version;
        bool flag;
        bool banner;
    } cases[] = {{"4.3", true, false}, {"5.0", true, true}, {"5.0", false, false}, {"6.1", true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + (c.flag ? " on" : " off"));
        GameKitService::Get().Reset();
        // The reset comes before the flag is set, so that the flag of the previous case can't
        // carry over and the case's own value is the one in force.
        GameCenter::ResetState();
        GameCenter::ClearQueuedCallbacks();
        UIDeviceSetSystemVersion(c.version);
        GameCenter::SetShowDefaultAchievementBanner(c.flag);
        // The cache is empty after the reset, so the report first loads the achievements and then
        // sends the progress. Both answers are queued up front and the whole chain runs inside the
        // one call below, without a frame.
        GameKitService::Get().QueueAnswer(GKRequestKind::LoadAchievements, Answered());
        GameKitService::Get().QueueAnswer(GKRequestKind::ReportProgress, Answered());
        GameCenter::ReportProgress("fresh", 20.0);
        ASSERT_EQ(GameKitService::Get().RequestCount(GKRequestKind::ReportProgress), 1);
        EXPECT_EQ(GameKitService::Get().LastArguments(GKRequestKind::ReportProgress).showsCompletionBanner, c.banner);
    }
}

TEST_F(GameCenterBridgeTest, Screens_ArePresentedOverTheRootViewController_AndDismissedWhenClosed)
{
    // The screens are presented over the root view controller of the key window, so a visible key
    // window with a root has to exist before one is shown.
    UIWindow window(CGRectMake(0, 0, 320, 480));
    UIViewController root;
    window.SetRootViewController(&root);
    window.MakeKeyAndVisible();
    const struct
    {
        const char* name;
        void (*show)();
        bool leaderboard;
        bool hasCategory;
    } cases[] = {
        {"achievements", []() { GameCenter::ShowAchievementsUI(); }, false, false},
        {"leaderboard", []() { GameCenter::ShowLeaderboardUI(); }, true, false},
        {"a given leaderboard", []() { GameCenter::ShowSpecificLeaderboardUI("weekly", 1); }, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.show();
        auto* shown = dynamic_cast<GKScreenViewController*>(root.GetModalViewController());
        ASSERT_NE(shown, nullptr);
        // A leaderboard screen is a more specific type than the common screen class, so this cast
        // tells it apart from the achievements screen, where it gives null.
        auto* board = dynamic_cast<GKLeaderboardViewController*>(shown);
        EXPECT_EQ(board != nullptr, c.leaderboard);
        if (board != nullptr)
        {
            EXPECT_EQ(board->hasCategory, c.hasCategory);
            EXPECT_EQ(board->category, c.hasCategory ? "weekly" : "");
            // A given leaderboard takes the time scope passed in, 1 here; the general one falls
            // back to 2.
            EXPECT_EQ(board->timeScope, c.hasCategory ? 1 : 2);
        }
        // Closing stands for the user leaving the screen. The root must then have no modal
        // controller, or the next case would find the old screen still there.
        shown->Close();
        EXPECT_EQ(root.GetModalViewController(), nullptr);
    }
}

// Achievement descriptions: a failed load and an empty one give an empty array in a later pass;
// loaded ones are set at once with their images, and the trigger comes once every image has
// answered (an image that fails is logged by its number and leaves the description without one).
TEST_F(GameCenterBridgeTest, AchievementDescriptions_FailedEmptyAndLoaded)
{
    Authenticated();
    LogCapture log;

    GKAnswer failed;
    failed.errorDescription = "no network";
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadAchievementDescriptions, failed);
    Probe("LoadAchievementDescriptions");
    EXPECT_EQ(log.CountContaining("Failed to load achievement descriptions no network\n"), 1u);
    // After a failure, the clearing itself is an entry in the queue ahead of the trigger. The
    // first frame therefore passes without a callback and the second brings it.
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 2u) << "the clearing and the trigger are both queued";
    Frame();
    EXPECT_EQ(Journal(), "");
    Frame();
    // The script is told True even though the load failed; the empty array is what it has to go
    // by.
    EXPECT_EQ(Journal(), "descriptions True");
    EXPECT_EQ(ProbeValue<int>("DescriptionCount"), 0);

    GameKitService::Get().QueueAnswer(GKRequestKind::LoadAchievementDescriptions, Answered());
    Probe("LoadAchievementDescriptions");
    EXPECT_EQ(log.CountContaining("Achievement description loading was successful but none were returned\n"), 1u);
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 1u) << "cleared at once, only the trigger queued";
    Frame();
    EXPECT_EQ(Journal(), "descriptions True");
    EXPECT_EQ(ProbeValue<int>("DescriptionCount"), 0);

    EncodedImages::PNGDescription png;
    png.width = 3;
    png.height = 2;
    png.colorType = 6;
    png.rows = EncodedImages::PatternRows8(3, 2, 4);
    GKImageAnswer image;
    image.hasImage = true;
    image.png = EncodedImages::WritePNG(png);
    image.width = 3;
    image.height = 2;
    GKImageAnswer broken;
    broken.hasError = true;
    broken.errorDescription = "gone";
    // The images are registered before the load is answered, because the platform asks for them as
    // soon as it has the descriptions.
    GameKitService::Get().SetAchievementImage("first", image);
    GameKitService::Get().SetAchievementImage("second", broken);
    GKAnswer loaded = Answered();
    loaded.descriptions = {{"first", "First", "done", "to do", false, 10}, {"second", "Second", "won", "hidden one", true, 25}};
    GameKitService::Get().QueueAnswer(GKRequestKind::LoadAchievementDescriptions, loaded);
    Probe("LoadAchievementDescriptions");
    // The number is the position in the answer, counted from 0, so "second" is nr 1.
    EXPECT_EQ(log.CountContaining("Failed to load achievement image nr 1\n"), 1u);
    EXPECT_EQ(log.CountContaining("Failed to load achievement image nr 0\n"), 0u);
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 1u) << "one trigger after both images";
    Frame();
    EXPECT_EQ(Journal(), "descriptions True");
    ASSERT_EQ(ProbeValue<int>("DescriptionCount"), 2);
    // The fields are identifier, title, the text for an achieved one, the text for one not yet
    // achieved, and the hidden flag, in the order of the answer above. Points are checked on their
    // own.
    const char* expected[] = {"first|First|done|to do|False", "second|Second|won|hidden one|True"};
    const int points[] = {10, 25};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        void* arguments[] = {&i};
        EXPECT_EQ(ProbeString("Description", arguments, 1), expected[i]);
        EXPECT_EQ(ProbeValue<int>("DescriptionPoints", arguments, 1), points[i]);
    }
    int index = 0;
    void* first[] = {&index};
    Texture2D* firstImage = TextureOf(Probe("DescriptionImage", first, 1));
    ASSERT_NE(firstImage, nullptr);
    EXPECT_EQ(firstImage->GetDataWidth(), 3);
    EXPECT_EQ(firstImage->GetTextureFormat(), 5);
    index = 1;
    // The description stays in the array with its texts; a missing image doesn't remove it or
    // shift the ones after it.
    EXPECT_EQ(TextureOf(Probe("DescriptionImage", first, 1)), nullptr) << "the failed image sets none";
    // The failed, the empty and the full load each made a request of their own, so none was
    // answered from an earlier result.
    EXPECT_EQ(GameKitService::Get().RequestCount(GKRequestKind::LoadAchievementDescriptions), 3);
}

// A profile made without records (and so the local user before sign-in) carries a new 32 x 32
// texture as its image, a fresh one for each profile.
TEST_F(GameCenterBindingsTest, DefaultProfilesCarryANew32By32Image)
{
    // The first probe makes a plain profile. The second reads the local user, which SetUp has
    // cleared, so no earlier sign-in can have given it a photo.
    for (const char* method : {"DefaultProfileImage", "FreshLocalPlayerImage"})
    {
        SCOPED_TRACE(method);
        Texture2D* image = TextureOf(Probe(method));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetDataWidth(), 32);
        EXPECT_EQ(image->GetDataHeight(), 32);
        // Asks again while the first texture is still at hand and compares the native objects: a
        // shared default image would give the same pointer twice.
        EXPECT_NE(TextureOf(Probe(method)), image);
    }
}
