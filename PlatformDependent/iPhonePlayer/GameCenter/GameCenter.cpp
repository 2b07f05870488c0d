// The platform side of the GameCenter API.
//
// Threads: every completion of the game service runs its body on the main thread
// (GameCenter::RunOnMainThread): at once when the service completed on the main thread, else as
// a native copy handed over to the start of the next pass of the player loop. Inside a body the
// data records and some results reach managed code at once; the completion notifications go to
// the callback queue, which the player loop delivers one entry per pass. Managed code is called
// only on the main thread, so no thread is attached to the runtime here.
//
// Sections: [managed calls] [textures] [state] [authentication] [friends and users]
// [achievements] [scores] [screens] [leaderboards]
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenter.h"

#include "Platform/GameKit/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GKViewControllers.h"
#include "Platform/GameKit/GameKitService.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIView.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace
{
// SocialClass looks up each managed class under this namespace. FindEntry also prints it as the
// class name when the class itself can't be found.
const char* kNamespace = "MirelEngine.SocialPlatforms.GameCenter";
const int kPlaceholderSize = 76;
const int kPhotoTextureFormat = 5;   // 4 bytes per pixel
// GameCenterPhotoToTexture compares code and domain together, because an error code has meaning
// only within its own domain.
const int kNoPhotoErrorCode = 3;     // of the game service's error domain
const char* kGameKitErrorDomain = "GKErrorDomain";

// ---------------------------------------------------------------------------------------------
// [managed calls]

MonoClass* SocialClass(const char* name)
{
    // Null while there is no manager or no engine image. Callers must expect that: FindEntry logs
    // an error, Record stays empty and RecordArray returns null.
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetEngineImage() == nullptr)
        return nullptr;
    // The lookup goes by text, so a renamed managed class shows up here as null at run time, not
    // as a build error.
    return mono_class_from_name(manager->GetEngineImage(), kNamespace, name);
}

// Finds a managed method by name: on the object's own class when there is a target, else on
// GameCenterPlatform. Each failed lookup logs an error, so callers need only return on null.
MonoMethod* FindEntry(MonoObject* target, const char* method)
{
    MonoClass* klass = target != nullptr ? mono_object_get_class(target) : SocialClass("GameCenterPlatform");
    // The -1 accepts a method with whatever number of parameters. With overloads of one name, the
    // choice between them isn't controlled here, so entry points should keep unique names.
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, -1) : nullptr;
    if (found == nullptr)
        ErrorString(std::string("Couldn't call method ") + method + " in class " + (klass != nullptr ? mono_class_get_name(klass) : kNamespace) + " because it wasn't found.");
    return found;
}

// Calls a method by name on `target` (null: static on GameCenterPlatform); an exception is logged.
void CallEntry(MonoObject* target, const char* method, void** arguments)
{
    if (!ThreadIdentity::IsMainThread())
    {
        // The call is dropped, not handed over to the main thread. Code that may run on another
        // thread has to go through Start or the callback queue.
        ErrorString(std::string("GameCenter: ") + method + " called off the main thread; not delivered");
        return;
    }
    MonoMethod* found = FindEntry(target, method);
    if (found == nullptr)
        return;
    // With a slot for the exception the runtime stores it there and returns normally, so a
    // throwing script callback doesn't break off the native code around it.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(found, target, arguments, &exception);
    if (exception != nullptr)
        LogScriptException(reinterpret_cast<MonoException*>(exception), 0, nullptr);
}

// An int argument to a method whose parameter may be declared bool (the completion callbacks).
void CallWithInt(MonoObject* target, const char* method, int value)
{
    // The lookup touches managed data, so it is skipped off the main thread. CallEntry below then
    // makes the same check and writes the log line.
    MonoMethod* found = ThreadIdentity::IsMainThread() ? FindEntry(target, method) : nullptr;
    // A managed bool argument is read as one byte, so the int is first reduced to 0 or 1: a value
    // of 256 would otherwise have a low byte of 0 and could arrive as false.
    MonoBoolean flag = value != 0 ? 1 : 0;
    // The runtime expects a pointer to each value-type argument. Both variables live in this
    // frame, which outlasts the call.
    void* intArguments[] = {&value};
    void* boolArguments[] = {&flag};
    void** arguments = intArguments;
    if (found != nullptr)
    {
        void* iterator = nullptr;
        // Only the first parameter is looked at. A method without parameters gives null here, and
        // the int array stays chosen.
        MonoType* parameter = mono_signature_get_params(mono_method_signature(found), &iterator);
        if (parameter != nullptr && mono_type_get_type(parameter) == MONO_TYPE_BOOLEAN)
            arguments = boolArguments;
    }
    CallEntry(target, method, arguments);
}

// The queue's entries, delivered by the player loop. The managed method's declaration decides
// whether the argument is passed: an entry queued without one still reaches a method that takes
// an int (with kNoArgument), and never hands a method fewer arguments than it reads.
void InvokeQueuedEntry(const char* name, int argument)
{
    // A name that can't be found ends here, after FindEntry has logged it; the entry isn't queued
    // again.
    MonoMethod* found = FindEntry(nullptr, name);
    if (found == nullptr)
        return;
    if (mono_signature_get_param_count(mono_method_signature(found)) == 0)
        CallEntry(nullptr, name, nullptr);
    else
        CallWithInt(nullptr, name, argument);
}

// For callbacks without a result. The kNoArgument it queues is passed on only if the managed
// method turns out to declare a parameter.
void QueueGameCenterCallback(const char* name)
{
    // The invoker is set on each queueing, so an entry can be delivered even if ResetState has not
    // run before. Setting the same function again changes nothing.
    GameCenter::SetEntryInvoker(&InvokeQueuedEntry);
    GameCenter::QueueCallback(name, GameCenter::kNoArgument);
}

// The managed call happens in a later delivery, not inside this one. Use it for completion notices
// that must come after data already passed with the direct Invoke functions.
void QueueGameCenterCallbackInt(const char* name, int value)
{
    GameCenter::SetEntryInvoker(&InvokeQueuedEntry);
    GameCenter::QueueCallback(name, value);
}

// Calls the static entry point at once, ahead of whatever still waits in the queue. The data paths
// rely on this: clear and set calls arrive before the queued completion notice.
void InvokeGameCenterMethodInt(const char* name, int value)
{
    CallWithInt(nullptr, name, value);
}

void InvokeGameCenterMethodObjectIndex(const char* name, MonoObject* object, int index)
{
    // An object argument is passed as the reference itself, while the index, a value type, is
    // passed by address.
    void* arguments[] = {object, &index};
    CallEntry(nullptr, name, arguments);
}

// Record values set field by field on a boxed record of the named class.
class Record
{
public:
    // The class is looked up in the initialiser list because the constructor body needs it to
    // allocate the boxed object. If the class is missing, both members stay null, the setters do
    // nothing and Value returns null.
    explicit Record(const char* className) : m_Class(SocialClass(className))
    {
        m_Boxed = m_Class != nullptr ? mono_object_new(mono_domain_get(), m_Class) : nullptr;
    }
    // Points into the boxed object, at the struct's bytes. The pointer is usable only as long as
    // the boxed object is alive, so keep the Record in scope during the call that reads it.
    void* Value() const { return m_Boxed != nullptr ? mono_object_unbox(m_Boxed) : nullptr; }
    // The runtime copies as many bytes as the managed field is wide, starting at the address of
    // value. T must therefore match the declared field type: an int given for a double field would
    // read past the variable. A field name that doesn't exist is skipped without a log line.
    template <typename T>
    Record& Set(const char* field, T value)
    {
        if (MonoClassField* found = m_Boxed != nullptr ? mono_class_get_field_from_name(m_Class, field) : nullptr)
            mono_field_set_value(m_Boxed, found, &value);
        return *this;
    }
    // Separate from Set because a reference field takes the object pointer itself, where a value
    // field takes the address of the value.
    Record& SetObject(const char* field, MonoObject* object)
    {
        if (MonoClassField* found = m_Boxed != nullptr ? mono_class_get_field_from_name(m_Class, field) : nullptr)
            mono_field_set_value(m_Boxed, found, object);
        return *this;
    }
    Record& SetString(const char* field, const std::string& text) { return SetObject(field, reinterpret_cast<MonoObject*>(ScriptingStringNewFromStdString(text))); }

private:
    MonoClass* m_Class;
    MonoObject* m_Boxed;
};

// For methods whose first parameter is a struct: the runtime wants the address of the struct's
// data, not the boxed object, hence Value. The index tells the managed side which slot the record
// belongs to.
void InvokeGameCenterMethodData(const char* name, const Record& record, int index)
{
    void* arguments[] = {record.Value(), &index};
    CallEntry(nullptr, name, arguments);
}

// The field names must match the managed struct letter for letter, since Set skips an unknown one
// in silence. The record is used both for array elements and, alone, for the leaderboard's local
// score.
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
    // The flags are written as ints 1 and 0, not as bool, so the width copied by Set is that of an
    // int.
    record.Set("m_Completed", achievement.completed ? 1 : 0).Set("m_Hidden", achievement.hidden ? 1 : 0);
    record.Set("m_LastReportedDate", achievement.lastReportedDate);
    return record;
}

Record DescriptionRecord(const GKAchievementDescriptionInfo& description)
{
    Record record("GcAchievementDescriptionData");
    record.SetString("m_Identifier", description.identifier).SetString("m_Title", description.title);
    // No picture is known yet. LoadAchievementDescriptions sends it later through
    // SetAchievementDescriptionImage, under the same index as this record.
    record.SetObject("m_Image", nullptr);
    record.SetString("m_AchievedDescription", description.achievedDescription);
    record.SetString("m_UnachievedDescription", description.unachievedDescription);
    record.Set("m_Hidden", description.hidden ? 1 : 0).Set("m_Points", description.points);
    return record;
}

// A managed array of records built one by one.
template <typename Info>
MonoArray* RecordArray(const char* className, const std::vector<Info>& items, Record (*make)(const Info&))
{
    MonoClass* klass = SocialClass(className);
    // Without the class there is no array, and CallArray then passes null as the argument.
    if (klass == nullptr)
        return nullptr;
    // For an empty list this still makes an array, of length 0. The failure paths use that to
    // answer with "no results" in place of null.
    MonoArray* array = ScriptingArrayNew(klass, static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
    {
        Record record = make(items[i]);
        // The elements are structs stored inside the array, so the record's data is copied in,
        // including its string references. The boxed record is no longer needed afterwards.
        mono_value_copy_array(array, static_cast<int>(i), record.Value(), 1);
    }
    return array;
}

// An array is a reference type, so it goes into the argument list directly, without an address.
void CallArray(MonoObject* target, const char* method, MonoArray* array)
{
    void* arguments[] = {array};
    CallEntry(target, method, arguments);
}

// A date as the platform prints one: "2026-12-20 08:00:00 +0000".
std::string DateText(int32_t secondsSince1970)
{
    const std::time_t seconds = secondsSince1970;
    std::tm parts{};
    // UTC, which is what makes the fixed "+0000" in the format true. For example, 0 seconds gives
    // "1970-01-01 00:00:00 +0000".
    gmtime_r(&seconds, &parts);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

// Decides between two paths: player photos and the completion banner are used from 5.0 on, and
// older systems get placeholder textures and no banner.
bool SystemAtLeast50() { return UIDeviceSystemVersionAtLeast("5.0"); }

// ---------------------------------------------------------------------------------------------
// [textures]

MonoObject* NewPhotoTexture(int width, int height)
{
    // Two steps: the texture object is created first, then InitTexture gives it its size and
    // format. The caller gets the managed wrapper, not the native texture.
    Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
    if (texture == nullptr)
        return nullptr;
    texture->InitTexture(width, height, kPhotoTextureFormat, 0, 1);   // no image data
    return GetScriptingWrapper(texture);
}

// Makes a new texture on each call, so two users without a photo don't share one.
MonoObject* PlaceholderTexture()
{
    return NewPhotoTexture(kPlaceholderSize, kPlaceholderSize);
}

// The photo as a texture of its size in points, filled from its PNG; a placeholder without one.
MonoObject* GameCenterPhotoToTexture(const GKImageAnswer& photo)
{
    if (photo.hasError)
    {
        LogString(FormatString("Failed to download image: %s\n", photo.errorDescription.c_str()));
        // A missing photo is a normal case for a player, so it gets an extra line that tells it
        // apart from a failed download.
        if (photo.errorCode == kNoPhotoErrorCode && photo.errorDomain == kGameKitErrorDomain)
            LogString("The user probably does not have a profile photo set up\n");
    }
    // The image flag alone decides the result; the error above only adds log lines. An answer
    // without an image gives a placeholder even if no error was reported.
    if (!photo.hasImage)
        return PlaceholderTexture();
    LogString("Using cached image\n");
    Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
    if (texture == nullptr)
        return nullptr;
    // A size of 0 or less is raised to 1, so a 0 x 40 photo starts as a 1 x 40 texture. The PNG is
    // loaded only if this set-up succeeded; in both cases the wrapper is returned.
    if (texture->InitTexture(photo.width > 0 ? photo.width : 1, photo.height > 0 ? photo.height : 1, kPhotoTextureFormat, 0, 1))
        texture->LoadImage(photo.png.data(), photo.png.size(), false, false);
    return GetScriptingWrapper(texture);
}

// ---------------------------------------------------------------------------------------------
// [state]

struct GameCenterState
{
    bool warned = false;
    bool showBanner = false;
    int32_t userImage = 0;   // instance ID of the local player's image texture (0: none)
    // Achievement identifier → the achievement; empty until first filled (main thread).
    std::optional<std::map<std::string, GKAchievementInfo>> achievementCache;
};
// Everything that ResetState can put back by assigning a fresh value. The two counters below are
// kept apart and have to be reset by hand.
GameCenterState s_State;

// Shared by every request running at the same time, as the counters of the service's wrappers are.
int s_PhotoCounter = 0;
// Counts finished image requests, failed ones included, until the number of descriptions is
// reached.
int s_AchievementImageCounter = 0;

// Keeps an instance ID, not a pointer, so a texture destroyed in the meantime leaves no dangling
// reference here. GetUserImage turns the ID back into an object and copes when there is none. Null
// clears the ID.
void HoldUserImage(MonoObject* texture)
{
    Object* object = texture != nullptr ? ScriptingWrapperToObject(texture) : nullptr;
    s_State.userImage = object != nullptr ? object->GetInstanceID() : 0;
}

// Starts a request; the completion body runs on the main thread (see the top of the file).
void Start(GKRequestKind kind, const GKRequestArguments& arguments, std::function<void(const GKAnswer&)> body)
{
    GameKitService::Get().Request(kind, arguments, [body = std::move(body)](const GKAnswer& answer) {
        // Body and answer are captured by value: the inner function may run in a later pass, when
        // the service's answer object behind the reference need no longer exist.
        GameCenter::RunOnMainThread([body, answer]() { body(answer); });
    });
}
}

namespace GameCenter
{
bool IsAvailable()
{
    // Both must hold: the service is present and the system is at least 4.1. If the service is
    // missing, the version isn't looked at.
    if (GameKitService::Get().IsAvailable() && UIDeviceSystemVersionAtLeast("4.1"))
        return true;
    if (!s_State.warned)
    {
        s_State.warned = true;
        LogString("Warning, GameCenter is not supported on this device\n");
    }
    return false;
}

void ResetState()
{
    // This also drops the achievement cache, so the next ReportProgress loads the achievements
    // again before it reports.
    s_State = GameCenterState();
    // A count left over from earlier requests would make the next batch of photos or images reach
    // its total too soon.
    s_PhotoCounter = 0;
    s_AchievementImageCounter = 0;
    SetEntryInvoker(&InvokeQueuedEntry);
}

// ---------------------------------------------------------------------------------------------
// [authentication]

void Authenticate()
{
    // The two quick answers call the script directly, so on the main thread its callback runs
    // before Authenticate returns. The answers of a real request go through the queue and come
    // later.
    if (!IsAvailable())
    {
        InvokeGameCenterMethodInt("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (IsAuthenticated())
    {
        InvokeGameCenterMethodInt("AuthenticateCallbackWrapper", 1);
        return;
    }
    Start(GKRequestKind::Authenticate, {}, [](const GKAnswer& answer) {
        if (!answer.success)
        {
            LogString(FormatString("Failed to authenticate local user %s\n", answer.errorDescription.c_str()));
            QueueGameCenterCallbackInt("AuthenticateCallbackWrapper", 0);
            return;
        }
        if (SystemAtLeast50())
        {
            LogString("User authenticated (>iOS5)\n");
            // The success notice waits for the photo answer, so a script that asks for the user
            // image in its callback already finds it held. A failed photo still ends in success,
            // with a placeholder.
            GameKitService::Get().LoadPlayerPhoto(GameKitService::Get().LocalPlayer().playerID, [](const GKImageAnswer& photo) {
                HoldUserImage(GameCenterPhotoToTexture(photo));
                QueueGameCenterCallbackInt("AuthenticateCallbackWrapper", 1);
            });
            return;
        }
        LogString("User authenticated\n");
        // Below 5.0 no photo is requested. The placeholder is held before the notice is queued, in
        // the same order as above.
        HoldUserImage(PlaceholderTexture());
        QueueGameCenterCallbackInt("AuthenticateCallbackWrapper", 1);
    });
}

bool IsAuthenticated()
{
    // Asks the service directly and not through this namespace's IsAvailable, so polling it from a
    // script never logs the warning and doesn't depend on the system version.
    return GameKitService::Get().IsAvailable() && GameKitService::Get().LocalPlayer().authenticated;
}

bool IsUnderage()
{
    return GameKitService::Get().IsAvailable() && GameKitService::Get().LocalPlayer().underage;
}

// Empty when the service is missing; otherwise whatever alias the service holds, whether or not
// the player is authenticated.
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
    // The held texture is used only for an authenticated player and only while its wrapper can
    // still be found. In the other cases a new placeholder is made and held, so an authenticated
    // player gets that same one on the next call.
    if (IsAuthenticated() && s_State.userImage != 0)
    {
        if (MonoObject* held = GetScriptingWrapperForInstanceID(s_State.userImage))
            return held;
    }
    MonoObject* placeholder = PlaceholderTexture();
    HoldUserImage(placeholder);
    return placeholder;
}
}

// ---------------------------------------------------------------------------------------------
// [friends and users]

namespace
{
// What differs between loading friends and loading users, so that ProcessUsers can serve both. The
// three strings are managed method names, looked up at run time; a misspelt one shows up only as
// FindEntry's error.
struct UserKind
{
    bool friends;
    const char* clear;
    const char* set;
    const char* setImage;
};
const UserKind kFriends = {true, "ClearFriends", "SetFriends", "SetFriendImage"};
const UserKind kUsers = {false, "ClearUsers", "SetUser", "SetUserImage"};

// The two completion entry points differ: friends receive the result, users only a notice, so for
// users the result argument has no effect.
void TriggerUsersCallback(bool friends, int result)
{
    if (friends)
        QueueGameCenterCallbackInt("TriggerFriendsCallbackWrapper", result);
    else
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
}

// Sends the records in the order the managed side needs: first the clear call with the count, then
// each record under its index, then the photos as they arrive, and the completion notice last.
void ProcessUsers(const std::vector<GKPlayerInfo>& players, const UserKind& kind)
{
    const int count = static_cast<int>(players.size());
    // Called at once and not queued, because the set calls below are direct too and a queued clear
    // would arrive after them.
    InvokeGameCenterMethodInt(kind.clear, count);
    const bool photos = SystemAtLeast50();
    for (int i = 0; i < count; ++i)
    {
        Record record("GcUserProfileData");
        record.SetString("userName", players[i].alias).SetString("userID", players[i].playerID).Set("isFriend", players[i].isFriend);
        // With photos to come the image starts as null and is set by the photo answer; without
        // them the record carries its placeholder from the start.
        record.SetObject("image", photos ? nullptr : PlaceholderTexture());
        InvokeGameCenterMethodData(kind.set, record, i);
        if (!photos)
            continue;
        // The record was sent above, so slot i is filled before its image comes, even if the
        // service answers inside this call. The kind is copied into the closure, as the answer may
        // come after this function has returned.
        GameKitService::Get().LoadPlayerPhoto(players[i].playerID, [i, count, kind](const GKImageAnswer& photo) {
            InvokeGameCenterMethodObjectIndex(kind.setImage, GameCenterPhotoToTexture(photo), i);
            // Photos may finish in whatever order; the last one to finish sends the notice. With
            // three players the counter goes 1, 2, 3, then back to 0 for the next batch. A failed
            // photo counts too, since it still produces an answer.
            if (++s_PhotoCounter >= count)
            {
                s_PhotoCounter = 0;
                TriggerUsersCallback(kind.friends, 1);
            }
        });
    }
    // Covers the cases in which no photo answer will come to send the notice: an empty list, or a
    // system without photos. The two places exclude each other, so the notice isn't sent twice for
    // one batch.
    if (count == 0 || !photos)
        TriggerUsersCallback(kind.friends, 1);
}

void LoadUsersWithCondition(const std::vector<std::string>& playerIDs, const UserKind& kind)
{
    // Nothing to ask the service for, so the completion is queued straight away and the script
    // isn't left waiting.
    if (playerIDs.empty())
    {
        TriggerUsersCallback(kind.friends, 1);
        return;
    }
    GKRequestArguments arguments;
    arguments.playerIDs = playerIDs;
    Start(GKRequestKind::LoadUsers, arguments, [kind](const GKAnswer& answer) {
        if (!answer.success || answer.players.empty())
        {
            LogString("Error while loading user list\n");
            TriggerUsersCallback(kind.friends, 1);
            return;
        }
        ProcessUsers(answer.players, kind);
    });
}
}

namespace GameCenter
{
void LoadFriends()
{
    // Needs an authenticated player, where LoadUsers only asks for an available service.
    if (!IsAuthenticated())
    {
        LogString("Must authenticate first\n");
        InvokeGameCenterMethodInt("FriendsCallbackWrapper", 0);
        return;
    }
    // The service's friends answer carries the friends' players with their identifiers.
    Start(GKRequestKind::LoadFriends, {}, [](const GKAnswer& answer) {
        if (!answer.success)
        {
            // No friend list: reported as a failure rather than as an empty success.
            TriggerUsersCallback(true, 0);
            return;
        }
        ProcessUsers(answer.players, kFriends);
    });
}

void LoadUsers(const std::vector<std::string>& playerIDs)
{
    if (!IsAvailable())
    {
        TriggerUsersCallback(false, 0);
        return;
    }
    LoadUsersWithCondition(playerIDs, kUsers);
}

// ---------------------------------------------------------------------------------------------
// [achievements]

void LoadAchievementDescriptions()
{
    if (!IsAvailable())
    {
        // The queue delivers one entry per pass, so the order here matters: the clear arrives
        // first and the completion notice in a later pass, when the list is already empty.
        QueueGameCenterCallbackInt("ClearAchievementDescriptions", 0);
        QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
        return;
    }
    Start(GKRequestKind::LoadAchievementDescriptions, {}, [](const GKAnswer& answer) {
        if (!answer.success)
        {
            LogString(FormatString("Failed to load achievement descriptions %s\n", answer.errorDescription.c_str()));
            QueueGameCenterCallbackInt("ClearAchievementDescriptions", 0);
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        const int count = static_cast<int>(answer.descriptions.size());
        InvokeGameCenterMethodInt("ClearAchievementDescriptions", count);
        // The notice is normally sent by the last image answer. With no descriptions there are no
        // images, so it has to be sent here.
        if (count == 0)
        {
            LogString("Achievement description loading was successful but none were returned\n");
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            InvokeGameCenterMethodData("SetAchievementDescription", DescriptionRecord(answer.descriptions[i]), i);
            GameKitService::Get().LoadAchievementImage(answer.descriptions[i].identifier, [i, count](const GKImageAnswer& image) {
                // Counted before the error check, so that a failed image also brings the total
                // closer. With two descriptions and one failed image the counter still reaches 2
                // and the notice is sent.
                ++s_AchievementImageCounter;
                // On an error the description keeps the null image from its record; no placeholder
                // is sent, unlike for user photos.
                if (image.hasError)
                    LogString(FormatString("Failed to load achievement image nr %d\n", i));
                else
                    InvokeGameCenterMethodObjectIndex("SetAchievementDescriptionImage", GameCenterPhotoToTexture(image), i);
                if (s_AchievementImageCounter >= count)
                {
                    s_AchievementImageCounter = 0;
                    QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                }
            });
        }
    });
}

void LoadAchievements()
{
    if (!IsAvailable())
    {
        // The script gets an empty array, directly and at once, so its callback also runs when
        // there is no service.
        CallArray(nullptr, "AchievementCallbackWrapper", RecordArray("GcAchievementData", std::vector<GKAchievementInfo>(), &AchievementRecord));
        return;
    }
    Start(GKRequestKind::LoadAchievements, {}, [](const GKAnswer& answer) {
        if (!answer.success)
        {
            LogString(FormatString("Failed to load achievements %s\n", answer.errorDescription.c_str()));
            CallArray(nullptr, "AchievementCallbackWrapper", RecordArray("GcAchievementData", std::vector<GKAchievementInfo>(), &AchievementRecord));
            return;
        }
        LogString(FormatString("Achievements loaded %d\n", static_cast<int>(answer.achievements.size())));
        // Starts from an empty map, so entries from an earlier load don't survive. If the answer
        // held one identifier twice, the map would keep the later one, while the array for the
        // script would have both.
        s_State.achievementCache.emplace();
        for (size_t i = 0; i < answer.achievements.size(); ++i)
        {
            const GKAchievementInfo& achievement = answer.achievements[i];
            LogString(FormatString("Nr %d: %s - %d - %s\n", static_cast<int>(i), achievement.identifier.c_str(), achievement.completed ? 1 : 0, DateText(achievement.lastReportedDate).c_str()));
            (*s_State.achievementCache)[achievement.identifier] = achievement;
        }
        CallArray(nullptr, "AchievementCallbackWrapper", RecordArray("GcAchievementData", answer.achievements, &AchievementRecord));
    });
}
}

namespace
{
// Copies what it needs into the request before starting it, so the achievement passed in, which
// may be an entry of the cache, isn't needed when the answer comes.
void ReportAchievement(const GKAchievementInfo& achievement, bool showsCompletionBanner)
{
    LogString(FormatString("Reporting achievement %s, with %f\n", achievement.identifier.c_str(), achievement.percentComplete));
    GKRequestArguments arguments;
    arguments.identifier = achievement.identifier;
    arguments.percent = achievement.percentComplete;
    arguments.showsCompletionBanner = showsCompletionBanner;
    Start(GKRequestKind::ReportProgress, arguments, [](const GKAnswer& answer) { QueueGameCenterCallbackInt("ProgressCallbackWrapper", answer.success ? 1 : 0); });
}

// The cache must have been filled before this is called, as it is dereferenced without a check;
// ReportProgress sees to that.
void ReportProgressWithCache(const std::string& identifier, double percent)
{
    std::map<std::string, GKAchievementInfo>& cache = *s_State.achievementCache;
    LogString(FormatString("Looking for %s, cache count is %d\n", identifier.c_str(), static_cast<int>(cache.size())));
    auto found = cache.find(identifier);
    if (found != cache.end())
    {
        GKAchievementInfo& cached = found->second;
        // Progress is only sent when it grows. With 40 cached, a report of 40 or 25 is turned down
        // with result 0 and a report of 60 goes to the service. An entry at 100 takes no further
        // reports.
        if (cached.percentComplete >= 100.0 || cached.percentComplete >= percent)
        {
            LogString(FormatString("Already reported %s\n", identifier.c_str()));
            QueueGameCenterCallbackInt("ProgressCallbackWrapper", 0);
            return;
        }
        cached.percentComplete = percent;
        ReportAchievement(cached, false);
        return;
    }
    // An achievement the cache doesn't know has no earlier value to compare with, so it is
    // reported whatever the percentage, even 0.
    GKAchievementInfo created;
    created.identifier = identifier;
    created.percentComplete = percent;
    // The banner can be asked for only on this path, and only if the script switched it on and the
    // system is at least 5.0. Achievements already in the cache are reported without it.
    const bool banner = SystemAtLeast50() && s_State.showBanner;
    cache[identifier] = created;
    ReportAchievement(created, banner);
}
}

namespace GameCenter
{
// The comparison with earlier progress needs the cache. If LoadAchievements or an earlier report
// filled it, the report goes out at once; otherwise the achievements are loaded first and the
// report follows from their answer.
void ReportProgress(const std::string& identifier, double percent)
{
    if (!IsAvailable())
    {
        QueueGameCenterCallbackInt("ProgressCallbackWrapper", 0);
        return;
    }
    if (s_State.achievementCache.has_value())
    {
        ReportProgressWithCache(identifier, percent);
        return;
    }
    // Identifier and percentage are captured by value, as the caller's string may be gone when the
    // achievements arrive.
    Start(GKRequestKind::LoadAchievements, {}, [identifier, percent](const GKAnswer& answer) {
        if (!answer.success)
        {
            LogString("Failed to populate achievement cache\n");
            return;
        }
        s_State.achievementCache.emplace();
        for (const GKAchievementInfo& achievement : answer.achievements)
        {
            LogString(FormatString("Adding to cache %s - %f\n", achievement.identifier.c_str(), achievement.percentComplete));
            (*s_State.achievementCache)[achievement.identifier] = achievement;
        }
        ReportProgressWithCache(identifier, percent);
    });
}

void ResetAllAchievements()
{
    if (!IsAvailable())
    {
        QueueGameCenterCallbackInt("TriggerResetAchievementCallback", 0);
        return;
    }
    Start(GKRequestKind::ResetAchievements, {}, [](const GKAnswer& answer) { QueueGameCenterCallbackInt("TriggerResetAchievementCallback", answer.success ? 1 : 0); });
}

// ---------------------------------------------------------------------------------------------
// [scores]

void ReportScore(int64_t score, const std::string& category)
{
    if (!IsAvailable())
    {
        QueueGameCenterCallbackInt("ScoreCallbackWrapper", 0);
        return;
    }
    GKRequestArguments arguments;
    arguments.identifier = category;
    arguments.value = score;
    Start(GKRequestKind::ReportScore, arguments, [](const GKAnswer& answer) { QueueGameCenterCallbackInt("ScoreCallbackWrapper", answer.success ? 1 : 0); });
}
}

namespace
{
// The score lines leave out the player identifier: other players' identifiers stay out of the log.
std::vector<GKScoreInfo> LoggedScores(const GKAnswer& answer)
{
    // A failure is logged and turned into an empty list, so LoadScores can build its array from
    // the result without a check of its own. The leaderboard request still has to look at the
    // success flag.
    if (!answer.success)
    {
        LogString(FormatString("Failed to load scores %s\n", answer.errorDescription.c_str()));
        return {};
    }
    for (size_t i = 0; i < answer.scores.size(); ++i)
        LogString(FormatString("Nr %d: %s - %s\n", static_cast<int>(i), answer.scores[i].formattedValue.c_str(), DateText(answer.scores[i].date).c_str()));
    return answer.scores;
}
}

namespace GameCenter
{
void LoadScores(const std::string& category)
{
    if (!IsAvailable())
    {
        CallArray(nullptr, "ScoreLoaderCallbackWrapper", RecordArray("GcScoreData", std::vector<GKScoreInfo>(), &ScoreRecord));
        return;
    }
    GKRequestArguments arguments;
    arguments.identifier = category;
    // Asks for a single score, starting at rank 1. The script chooses only the category; ranges
    // and scopes are what GameCenterLeaderboard::LoadScores is for.
    arguments.from = 1;
    arguments.count = 1;
    arguments.timeScope = 2;
    Start(GKRequestKind::LoadScores, arguments, [](const GKAnswer& answer) {
        // The same entry point serves success and failure, so a script sees a failed load as an
        // array of length 0.
        CallArray(nullptr, "ScoreLoaderCallbackWrapper", RecordArray("GcScoreData", LoggedScores(answer), &ScoreRecord));
    });
}
}

// ---------------------------------------------------------------------------------------------
// [screens]

namespace
{
// Null without a key window, or when that window has no root controller; Present deals with both
// in the same way.
UIViewController* RootViewController()
{
    UIWindow* window = UIWindow::GetKeyWindow();
    return window != nullptr ? window->GetRootViewController() : nullptr;
}

// The achievement or leaderboard wrapper: owns the system controller, is its delegate, presents
// it over the root view controller and, when the player closes it, dismisses it and lets both go.
template <typename Controller>
class ScreenWrapper : public GKScreenDelegate
{
public:
    // Held by value, so it lives exactly as long as the wrapper. Settings such as the category
    // must be made before Present is called.
    Controller controller;

    // Without a root view controller there is nothing to show the screen over: it goes at once.
    void Present()
    {
        // Set before presenting, so the controller already has its delegate when the player closes
        // the screen.
        controller.SetScreenDelegate(this);
        m_Presenter = RootViewController();
        if (m_Presenter == nullptr)
        {
            // The wrapper owns itself and must therefore be created with new. After Present
            // returns it may already be gone, so callers mustn't touch it again.
            delete this;
            return;
        }
        m_Presenter->PresentModalViewController(&controller, true);
    }

    void ScreenDidFinish(UIViewController&) override
    {
        // Dismisses only if the presenter still shows this very controller; otherwise the call
        // would close some other screen.
        if (m_Presenter != nullptr && m_Presenter->GetModalViewController() == &controller)
            m_Presenter->DismissModalViewController(true);
        // Has to come last: it destroys the controller too, which the presenter uses until it has
        // been dismissed.
        delete this;
    }

private:
    UIViewController* m_Presenter = nullptr;
};
}

namespace GameCenter
{
void ShowAchievementsUI()
{
    auto* wrapper = new ScreenWrapper<GKAchievementViewController>();
    wrapper->Present();
}

void ShowLeaderboardUI()
{
    // With an empty category the time scope passed here isn't applied, and the controller keeps
    // its own defaults.
    ShowSpecificLeaderboardUI(std::string(), 2);
}

void ShowSpecificLeaderboardUI(const std::string& category, int timeScope)
{
    auto* wrapper = new ScreenWrapper<GKLeaderboardViewController>();
    // Category and time scope go together: a caller that gives a time scope but an empty category
    // gets the default screen.
    if (!category.empty())
    {
        wrapper->controller.hasCategory = true;
        wrapper->controller.category = category;
        wrapper->controller.timeScope = timeScope;
    }
    wrapper->Present();
}

void SetShowDefaultAchievementBanner(bool show)
{
    // Read when an achievement new to the cache is reported, so a change affects later reports and
    // not requests already started.
    s_State.showBanner = show;
}

bool GetShowDefaultAchievementBanner()
{
    return s_State.showBanner;
}
}

// ---------------------------------------------------------------------------------------------
// [leaderboards]

struct GameCenterLeaderboard::Board
{
    // Atomic because IsLoading may be read on a thread other than the one that starts or finishes
    // the request.
    std::atomic<bool> loading{false};
    std::mutex lock;                 // the script object: released from the finaliser thread
    // Being weak, it doesn't keep the managed object alive: a request in progress won't stop the
    // bridge from being collected. 0 means there is none.
    uint32_t scriptHandle = 0;       // weak handle of the managed bridge object
    // Empty for a default leaderboard; LoadScores copies the list into each request.
    std::vector<std::string> playerIDs;

    // Null if no object was set, if the handle was released, or if the object has been collected.
    // The lock keeps Release from freeing the handle between the check and the lookup.
    MonoObject* ScriptObject()
    {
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
    // The old board is let go first, so its handle is freed and a request still running for it
    // finds no script object.
    Release();
    m_Board = std::make_shared<Board>();
}

void GameCenterLeaderboard::CreateWithPlayerIDs(const std::vector<std::string>& playerIDs)
{
    CreateDefault();
    // Set after CreateDefault, which replaces the board and with it the previous list.
    m_Board->playerIDs = playerIDs;
}

void GameCenterLeaderboard::SetScriptObject(MonoObject* object)
{
    // Does nothing before one of the Create methods has made a board, so those have to be called
    // first.
    if (m_Board == nullptr)
        return;
    std::lock_guard<std::mutex> guard(m_Board->lock);
    // The previous handle is freed before it is overwritten; otherwise its slot in the runtime's
    // handle table would be lost.
    if (m_Board->scriptHandle != 0)
        mono_gchandle_free(m_Board->scriptHandle);
    m_Board->scriptHandle = object != nullptr ? mono_gchandle_new_weakref(object, false) : 0;
}

// Starts the request and returns; the results go to the bridge object piece by piece, and the
// queued callback reports the end. Without a board the call does nothing, not even the callback.
void GameCenterLeaderboard::LoadScores(const std::string& category, int from, int count, int playerScope, int timeScope)
{
    if (m_Board == nullptr)
        return;
    if (!GameCenter::IsAvailable())
    {
        QueueGameCenterCallbackInt("LeaderboardCallbackWrapper", 0);
        return;
    }
    // The closure holds its own reference, so the board outlives a Release, or the destruction of
    // this object, while the request is running.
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
        // Cleared before the results are handed over, so script code that runs during those calls
        // no longer sees this request as loading.
        board->loading = false;
        const std::vector<GKScoreInfo> scores = LoggedScores(answer);
        if (!answer.success)
        {
            QueueGameCenterCallbackInt("LeaderboardCallbackWrapper", 0);
            return;
        }
        // A released bridge receives nothing; its callback still comes.
        if (MonoObject* target = board->ScriptObject())
        {
            CallArray(target, "SetScores", RecordArray("GcScoreData", scores, &ScoreRecord));
            if (answer.hasLocalScore)
            {
                Record local = ScoreRecord(answer.localScore);
                void* value[] = {local.Value()};
                CallEntry(target, "SetLocalScore", value);
            }
            else
                LogString("No local player score found\n");
            // Copied to a local variable because the argument list takes a pointer that isn't
            // const, and the answer is const.
            uint32_t maxRange = answer.maxRange;
            void* range[] = {&maxRange};
            CallEntry(target, "SetMaxRange", range);
            // A string is a reference type and goes in directly, unlike the range above.
            void* title[] = {ScriptingStringNewFromStdString(answer.title)};
            CallEntry(target, "SetTitle", title);
        }
        // Queued after the direct calls, so scores, range and title are in place when the script
        // hears of the success.
        QueueGameCenterCallbackInt("LeaderboardCallbackWrapper", 1);
    });
}

bool GameCenterLeaderboard::IsLoading() const
{
    // False after Release, even if the service hasn't answered yet, because the board is no longer
    // reachable from here.
    return m_Board != nullptr && m_Board->loading;
}

void GameCenterLeaderboard::Release()
{
    // Makes a second call harmless, which matters because CreateDefault and the destructor both
    // call it.
    if (m_Board == nullptr)
        return;
    {
        // The inner scope ends the lock before the board is let go below: that reset may destroy
        // the board, and a mutex mustn't be destroyed while it is held.
        std::lock_guard<std::mutex> guard(m_Board->lock);
        if (m_Board->scriptHandle != 0)
            mono_gchandle_free(m_Board->scriptHandle);
        // A request still running shares this board; the 0 makes its ScriptObject return null, so
        // it won't use the freed handle.
        m_Board->scriptHandle = 0;
    }
    m_Board.reset();
}
