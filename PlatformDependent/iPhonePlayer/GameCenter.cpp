// The platform side of the GameCenter API. Answers of the game service are turned into managed
// records only on the main thread, when the queued callback runs: the service's threads carry
// plain native copies and never touch managed objects.
#include "PlatformDependent/iPhonePlayer/GameCenter.h"

#include "Platform/GameKit/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GameKitService.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/Logging.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace
{
const char* kNamespace = "MirelEngine.SocialPlatforms.GameCenter";

// Process-wide state of the GameCenter functions; ResetState puts all of it back to these
// defaults.
struct GameCenterState
{
    bool warned = false;
    bool showBanner = false;
    int presentedViews = 0;
};
GameCenterState s_State;

// Null while there is no manager or engine image, or when the class is missing; the callers check
// for it.
MonoClass* SocialClass(const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetEngineImage() == nullptr)
        return nullptr;
    return mono_class_from_name(manager->GetEngineImage(), kNamespace, name);
}

// Calls a method by name on `target` (null: static on GameCenterPlatform); an exception is logged.
void CallEntry(MonoObject* target, const char* method, void** arguments)
{
    // With a target the method is searched in the object's own class, so the same helper serves
    // leaderboard objects and the static platform class.
    MonoClass* klass = target != nullptr ? mono_object_get_class(target) : SocialClass("GameCenterPlatform");
    // The -1 accepts any number of parameters: the method is found by name alone, so an overload
    // on the managed side would make the choice ambiguous. The argument array must match the
    // method that is found.
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, -1) : nullptr;
    if (found == nullptr)
    {
        ErrorString(std::string("Couldn't call method ") + method + " in class " + (klass != nullptr ? mono_class_get_name(klass) : kNamespace) + " because it wasn't found.");
        return;
    }
    // Passing this variable makes the runtime hand a managed exception back here, so it can be
    // logged instead of travelling through native code.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(found, target, arguments, &exception);
    if (exception != nullptr)
        LogScriptException(reinterpret_cast<MonoException*>(exception), 0, nullptr);
}

void CallInt(MonoObject* target, const char* method, int value)
{
    // The runtime expects the address of a value-type argument. The parameter is a local copy that
    // lives until the call returns.
    void* arguments[] = {&value};
    CallEntry(target, method, arguments);
}

void CallBool(MonoObject* target, const char* method, bool value)
{
    // A managed bool argument is read through a pointer, so the flag is first put into the
    // runtime's own boolean type.
    MonoBoolean flag = value ? 1 : 0;
    void* arguments[] = {&flag};
    CallEntry(target, method, arguments);
}

// Record values set field by field on a boxed record of the named class.
class Record
{
public:
    // The record is a boxed managed struct, built in place. If its class is not found there is no
    // box, the setters do nothing and Value is null.
    explicit Record(const char* className) : m_Class(SocialClass(className))
    {
        m_Boxed = m_Class != nullptr ? mono_object_new(mono_domain_get(), m_Class) : nullptr;
    }
    MonoClass* Class() const { return m_Class; }
    // Points into the boxed object, so it is good only while the record keeps that object
    // reachable.
    void* Value() const { return m_Boxed != nullptr ? mono_object_unbox(m_Boxed) : nullptr; }
    template <typename T>
    Record& Set(const char* field, T value)
    {
        // The runtime copies as many bytes as the managed field has, so T must have the field's
        // exact type and width. A field name that is not found is skipped.
        if (MonoClassField* found = m_Boxed != nullptr ? mono_class_get_field_from_name(m_Class, field) : nullptr)
            mono_field_set_value(m_Boxed, found, &value);
        return *this;
    }
    Record& SetString(const char* field, const std::string& text)
    {
        // A string field holds a reference, so the string object itself is passed here, not the
        // address of a variable as in Set.
        if (MonoClassField* found = m_Boxed != nullptr ? mono_class_get_field_from_name(m_Class, field) : nullptr)
            mono_field_set_value(m_Boxed, found, ScriptingStringNewFromStdString(text));
        return *this;
    }

private:
    MonoClass* m_Class;
    MonoObject* m_Boxed;
};

Record ScoreRecord(const GKScoreInfo& score)
{
    Record record("GcScoreData");
    record.SetString("m_Category", score.category).Set("m_Value", score.value).Set("m_Date", score.date);
    record.SetString("m_FormattedValue", score.formattedValue).SetString("m_PlayerID", score.playerID).Set("m_Rank", score.rank);
    return record;
}

Record AchievementRecord(const GKAchievementInfo& achievement)
{
    Record record("GcAchievementData");
    record.SetString("m_Identifier", achievement.identifier).Set("m_PercentCompleted", achievement.percentComplete);
    // The flags are written as int 1 or 0, not as bool, so that four bytes are there to be copied
    // into the field.
    record.Set("m_Completed", achievement.completed ? 1 : 0).Set("m_Hidden", achievement.hidden ? 1 : 0);
    record.Set("m_LastReportedDate", achievement.lastReportedDate);
    return record;
}

Record DescriptionRecord(const GKAchievementDescriptionInfo& description)
{
    Record record("GcAchievementDescriptionData");
    record.SetString("m_Identifier", description.identifier).SetString("m_Title", description.title);
    record.SetString("m_AchievedDescription", description.achievedDescription);
    record.SetString("m_UnachievedDescription", description.unachievedDescription);
    record.Set("m_Hidden", description.hidden ? 1 : 0).Set("m_Points", description.points);
    return record;
}

Record ProfileRecord(const GKPlayerInfo& player)
{
    Record record("GcUserProfileData");
    record.SetString("userName", player.alias).SetString("userID", player.playerID).Set("isFriend", player.isFriend);
    return record;
}

// A managed array of records built one by one.
template <typename Info>
MonoArray* RecordArray(const char* className, const std::vector<Info>& items, Record (*make)(const Info&))
{
    // Must name the same class that make builds, because the elements are copied into the array as
    // raw struct values.
    MonoClass* klass = SocialClass(className);
    if (klass == nullptr)
        return nullptr;
    // No items give an array of length 0, not null; null is returned only when the class is not
    // found.
    MonoArray* array = ScriptingArrayNew(klass, static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
    {
        Record record = make(items[i]);
        // The array holds the structs themselves, so the record's contents are copied into slot i
        // and its box is no longer needed. This runtime call also tells the collector about the
        // string references inside the struct.
        mono_value_copy_array(array, static_cast<int>(i), record.Value(), 1);
    }
    return array;
}

void CallRecord(MonoObject* target, const char* method, const Record& record)
{
    // A struct argument is passed as a pointer to its unboxed data.
    void* arguments[] = {record.Value()};
    CallEntry(target, method, arguments);
}

void CallRecordIndex(const char* method, const Record& record, int index)
{
    void* arguments[] = {record.Value(), &index};
    CallEntry(nullptr, method, arguments);
}

void CallArray(MonoObject* target, const char* method, MonoArray* array)
{
    // An array is a reference type, so the object pointer itself is the argument, without the
    // extra address that an int or a struct needs.
    void* arguments[] = {array};
    CallEntry(target, method, arguments);
}

using Delivery = std::function<void(const GKAnswer&)>;

// Starts a request of the service; its answer (a failure on a device without the service) is
// delivered on the main thread in the next frame.
void Start(GKRequestKind kind, const GKRequestArguments& arguments, Delivery deliver)
{
    if (!GameCenter::IsAvailable())
    {
        // Queued rather than delivered at once, so callers see the same order with or without the
        // service: the request function returns first, and the answer comes later.
        GameCenter::QueueCallback([deliver]() { deliver(GKAnswer()); });
        return;
    }
    GameKitService::Get().Request(kind, arguments, [deliver](const GKAnswer& answer) {
        // Runs wherever the service answers, so it only copies the answer into the queue. The copy
        // is needed because the reference may no longer be valid when the callback runs.
        GameCenter::QueueCallback([deliver, answer]() { deliver(answer); });
    });
}

// Hands profiles over in three steps: clear receives the count, set receives each record with its
// index, and trigger reports the result. Three users give clear(3), set for indices 0, 1 and 2,
// then trigger(1); a failure gives clear(0) and trigger(0). The trigger must come last, once the
// list is filled.
void DeliverProfiles(const GKAnswer& answer, const char* clear, const char* set, const char* trigger)
{
    if (answer.success)
    {
        CallInt(nullptr, clear, static_cast<int>(answer.players.size()));
        for (size_t i = 0; i < answer.players.size(); ++i)
            CallRecordIndex(set, ProfileRecord(answer.players[i]), static_cast<int>(i));
    }
    else
        CallInt(nullptr, clear, 0);
    CallInt(nullptr, trigger, answer.success ? 1 : 0);
}
}

namespace GameCenter
{
bool IsAvailable()
{
    if (GameKitService::Get().IsAvailable())
        return true;
    // The warning is logged once until ResetState. The plain queries below ask the service
    // directly, so calling them never logs it.
    if (!s_State.warned)
    {
        s_State.warned = true;
        LogString("Warning, GameCenter is not supported on this device\n");
    }
    return false;
}

void ResetState()
{
    s_State = GameCenterState();
}

void Authenticate()
{
    // Without the service, or when the player is already signed in, no request is made, yet the
    // script still gets its callback through the queue.
    if (!IsAvailable() || IsAuthenticated())
    {
        const bool authenticated = IsAvailable() && IsAuthenticated();
        QueueCallback([authenticated]() { CallInt(nullptr, "AuthenticateCallbackWrapper", authenticated ? 1 : 0); });
        return;
    }
    Start(GKRequestKind::Authenticate, {}, [](const GKAnswer& answer) { CallInt(nullptr, "AuthenticateCallbackWrapper", answer.success ? 1 : 0); });
}

bool IsAuthenticated()
{
    return GameKitService::Get().IsAvailable() && GameKitService::Get().LocalPlayer().authenticated;
}

bool IsUnderage()
{
    return GameKitService::Get().IsAvailable() && GameKitService::Get().LocalPlayer().underage;
}

std::string GetUserName()
{
    return GameKitService::Get().IsAvailable() ? GameKitService::Get().LocalPlayer().alias : std::string();
}

std::string GetUserID()
{
    return GameKitService::Get().IsAvailable() ? GameKitService::Get().LocalPlayer().playerID : std::string();
}

MonoObject* GetUserImage()
{
    return nullptr;
}

void LoadFriends()
{
    // Signing in is checked first because the request is about the local player; the script is
    // told of the refusal by a queued callback with 0.
    if (!IsAuthenticated())
    {
        LogString("Must authenticate first\n");
        QueueCallback([]() { CallInt(nullptr, "FriendsCallbackWrapper", 0); });
        return;
    }
    Start(GKRequestKind::LoadFriends, {}, [](const GKAnswer& answer) {
        if (!answer.success)
        {
            // A failure goes to a different managed method than a success, so DeliverProfiles is
            // entered here only with a successful answer.
            CallInt(nullptr, "FriendsCallbackWrapper", 0);
            return;
        }
        DeliverProfiles(answer, "ClearFriends", "SetFriends", "TriggerFriendsCallbackWrapper");
    });
}

void LoadUsers(const std::vector<std::string>& playerIDs)
{
    GKRequestArguments arguments;
    arguments.playerIDs = playerIDs;
    // Unlike LoadFriends, this does not check for a signed-in player; a failure reaches the script
    // as an empty list and a trigger with 0.
    Start(GKRequestKind::LoadUsers, arguments, [](const GKAnswer& answer) {
        DeliverProfiles(answer, "ClearUsers", "SetUser", "TriggerUsersCallbackWrapper");
    });
}

void LoadAchievementDescriptions()
{
    Start(GKRequestKind::LoadAchievementDescriptions, {}, [](const GKAnswer& answer) {
        const std::vector<GKAchievementDescriptionInfo> none;
        // Both choices are const vectors that outlive the loop, so the reference binds without
        // copying. A failed answer looks like an empty list to the script, because the trigger
        // carries no result.
        const std::vector<GKAchievementDescriptionInfo>& descriptions = answer.success ? answer.descriptions : none;
        CallInt(nullptr, "ClearAchievementDescriptions", static_cast<int>(descriptions.size()));
        for (size_t i = 0; i < descriptions.size(); ++i)
            CallRecordIndex("SetAchievementDescription", DescriptionRecord(descriptions[i]), static_cast<int>(i));
        CallEntry(nullptr, "TriggerAchievementDescriptionCallback", nullptr);
    });
}

void LoadAchievements()
{
    Start(GKRequestKind::LoadAchievements, {}, [](const GKAnswer& answer) {
        const std::vector<GKAchievementInfo> none;
        // Everything goes over in one call; a failure is sent as an empty array and cannot be told
        // apart from a player without achievements.
        CallArray(nullptr, "AchievementCallbackWrapper", RecordArray("GcAchievementData", answer.success ? answer.achievements : none, &AchievementRecord));
    });
}

void ReportProgress(const std::string& identifier, double percent)
{
    GKRequestArguments arguments;
    arguments.identifier = identifier;
    arguments.percent = percent;
    Start(GKRequestKind::ReportProgress, arguments, [](const GKAnswer& answer) { CallBool(nullptr, "ProgressCallbackWrapper", answer.success); });
}

void ReportScore(int64_t score, const std::string& category)
{
    GKRequestArguments arguments;
    // The category travels in the request's general identifier field, as it does for the score
    // requests below.
    arguments.identifier = category;
    arguments.value = score;
    Start(GKRequestKind::ReportScore, arguments, [](const GKAnswer& answer) { CallBool(nullptr, "ScoreCallbackWrapper", answer.success); });
}

void LoadScores(const std::string& category)
{
    GKRequestArguments arguments;
    arguments.identifier = category;
    arguments.from = 1;
    arguments.count = 1;
    arguments.timeScope = 2;
    Start(GKRequestKind::LoadScores, arguments, [](const GKAnswer& answer) {
        std::vector<GKScoreInfo> first;
        // At most one score is passed on even if the answer holds more; a failure or an empty
        // answer gives an empty array.
        if (answer.success && !answer.scores.empty())
            first.push_back(answer.scores.front());   // range 1 to 1
        CallArray(nullptr, "ScoreLoaderCallbackWrapper", RecordArray("GcScoreData", first, &ScoreRecord));
    });
}

void ResetAllAchievements()
{
    Start(GKRequestKind::ResetAchievements, {}, [](const GKAnswer& answer) { CallBool(nullptr, "TriggerResetAchievementCallback", answer.success); });
}

void ShowAchievementsUI()
{
    // The count only rises; ResetState is what returns it to 0.
    ++s_State.presentedViews;
}

void ShowLeaderboardUI()
{
    ShowSpecificLeaderboardUI(std::string(), 2);
}

void ShowSpecificLeaderboardUI(const std::string& /*category*/, int /*timeScope*/)
{
    ++s_State.presentedViews;
}

void SetShowDefaultAchievementBanner(bool show)
{
    s_State.showBanner = show;
}

bool GetShowDefaultAchievementBanner()
{
    return s_State.showBanner;
}

int GetPresentedViewCount()
{
    return s_State.presentedViews;
}
}

// ---------------------------------------------------------------------------------------------
// Leaderboards

struct GameCenterLeaderboard::Board
{
    // Atomic because IsLoading reads it without taking the lock.
    std::atomic<bool> loading{false};
    std::mutex lock;                 // the script object: released from the finaliser thread
    // Being weak, the handle does not keep the managed object alive; once that object is
    // collected, the lookup gives null.
    uint32_t scriptHandle = 0;       // weak handle of the managed bridge object
    std::vector<std::string> playerIDs;

    MonoObject* ScriptObject()
    {
        // The handle is tested and resolved under the lock, so Release on another thread cannot
        // free it between the two steps.
        std::lock_guard<std::mutex> guard(lock);
        return scriptHandle != 0 ? mono_gchandle_get_target(scriptHandle) : nullptr;
    }
};

GameCenterLeaderboard::GameCenterLeaderboard() = default;

GameCenterLeaderboard::~GameCenterLeaderboard()
{
    Release();
}

void GameCenterLeaderboard::CreateDefault()
{
    // A new board is made instead of clearing the old one, so an answer still on its way finishes
    // on the old board. The script object is dropped too and must be set after this call.
    Release();
    m_Board = std::make_shared<Board>();
}

void GameCenterLeaderboard::CreateWithPlayerIDs(const std::vector<std::string>& playerIDs)
{
    CreateDefault();
    m_Board->playerIDs = playerIDs;
}

void GameCenterLeaderboard::SetScriptObject(MonoObject* object)
{
    if (m_Board == nullptr)
        return;
    std::lock_guard<std::mutex> guard(m_Board->lock);
    // The old handle is freed before it is replaced, so repeated calls do not leak handles; a null
    // object just clears it.
    if (m_Board->scriptHandle != 0)
        mono_gchandle_free(m_Board->scriptHandle);
    m_Board->scriptHandle = object != nullptr ? mono_gchandle_new_weakref(object, false) : 0;
}

void GameCenterLeaderboard::LoadScores(const std::string& category, int from, int count, int playerScope, int timeScope)
{
    if (m_Board == nullptr)
        return;
    // The callback holds its own share of the board, so the answer can arrive after the
    // leaderboard is released or destroyed.
    std::shared_ptr<Board> board = m_Board;
    board->loading = true;
    GKRequestArguments arguments;
    arguments.identifier = category;
    arguments.playerIDs = board->playerIDs;
    arguments.from = from;
    arguments.count = count;
    arguments.playerScope = playerScope;
    arguments.timeScope = timeScope;
    Start(GKRequestKind::LoadLeaderboard, arguments, [board](const GKAnswer& answer) {
        // Cleared before any managed call, so a script that asks IsLoading from one of these
        // callbacks already sees false.
        board->loading = false;
        // Null after Release or once the managed object is collected; the results are then
        // dropped, but the wrapper callback at the end is still made.
        MonoObject* target = board->ScriptObject();
        if (target != nullptr)
        {
            if (answer.success)
            {
                if (answer.hasLocalScore)
                    CallRecord(target, "SetLocalScore", ScoreRecord(answer.localScore));
                // A local copy, because the argument array needs a pointer to non-const data and
                // the answer is const.
                uint32_t maxRange = answer.maxRange;
                void* arguments[] = {&maxRange};
                CallEntry(target, "SetMaxRange", arguments);
                void* title[] = {ScriptingStringNewFromStdString(answer.title)};
                CallEntry(target, "SetTitle", title);
                CallArray(target, "SetScores", RecordArray("GcScoreData", answer.scores, &ScoreRecord));
            }
        }
        // Comes after the setters, so the script finds the leaderboard filled when it is told of
        // the result.
        CallBool(nullptr, "LeaderboardCallbackWrapper", answer.success);
    });
}

bool GameCenterLeaderboard::IsLoading() const
{
    return m_Board != nullptr && m_Board->loading;
}

void GameCenterLeaderboard::Release()
{
    if (m_Board == nullptr)
        return;
    {
        // The inner block ends the lock before the board is let go: dropping the last share
        // destroys the mutex, which must not be held then.
        std::lock_guard<std::mutex> guard(m_Board->lock);
        if (m_Board->scriptHandle != 0)
            mono_gchandle_free(m_Board->scriptHandle);
        // Zero marks the handle as freed, so a pending answer that still shares this board finds
        // no script object instead of using a dead handle.
        m_Board->scriptHandle = 0;
    }
    m_Board.reset();
}
