/*
 * Checks which callbacks a script component receives, and in what order, as it is attached,
 * enabled, run, disabled and destroyed. A typical test attaches a managed probe class to a new
 * game object, drives it through whole frames, a manager or the component's own methods, and
 * compares the probe's comma-joined log with an exact string. That log grows until ClearLogs, so
 * an expectation covers the steps since the last clear. Start is the thread through many cases: it
 * is queued when the component is enabled, but an earlier per-frame or render call can run it
 * first. The remaining tests cover coroutines, scripts that can't be used, assets created outside
 * the normal path and exceptions in OnGUI.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
using MonoBehaviourTest = ScriptComponentTest;

// A script component made by its class factory with its instance bound but not attached: the
// way a component read from a file arrives at its game object.
MonoBehaviour* NewUnattached(MonoScript* script, bool enabled)
{
    // The enabled flag and the script are set before the instance is rebuilt, because the rebuild
    // works from the script already assigned. None of these steps logs a lifecycle callback; Awake
    // waits for AddComponentInternal on an active game object.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID(MonoBehaviour), 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetEnabled(enabled);
    behaviour->SetScript(script);
    behaviour->RebuildScriptInstance(nullptr);
    return behaviour;
}

TEST_F(MonoBehaviourTest, AddedEnabled_AwakeOnEnableThenStartBeforeTheFirstFrameCalls_ThenDisableAndDestroy)
{
    GameObject& gameObject = NewGameObject("Probe");
    MonoBehaviour* behaviour = AddScript(gameObject, "LifecycleProbe");
    ASSERT_NE(behaviour, nullptr);
    // Awake and OnEnable run inside the attaching call itself, while Start is left for a later
    // pass.
    EXPECT_EQ(LifecycleLog(), "Awake,OnEnable");

    ClearLogs();
    frames->RunFrame();
    // Start at the frame-start delayed pass, then the fixed steps, Update, LateUpdate.
    EXPECT_EQ(LifecycleLog(), "Start,FixedUpdate,Update,LateUpdate");

    ClearLogs();
    // A second frame shows that Start runs once and is not queued again.
    frames->RunFrame();
    EXPECT_EQ(LifecycleLog(), "FixedUpdate,Update,LateUpdate");

    ClearLogs();
    // Destroying the game object takes the component with it, and a component that is still
    // enabled gets OnDisable before OnDestroy.
    DestroyObjectWithChecks(&gameObject);
    EXPECT_EQ(LifecycleLog(), "OnDisable,OnDestroy");
}

TEST_F(MonoBehaviourTest, OnRenderObjectComesThroughTheRenderManagerWhileEnabled)
{
    GameObject& gameObject = NewGameObject("Probe");
    MonoBehaviour* behaviour = AddScript(gameObject, "LifecycleProbe");
    ASSERT_NE(behaviour, nullptr);
    ClearLogs();
    // No frame has run yet, so the queued Start is still pending and the render callback has to
    // trigger it.
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(LifecycleLog(), "Start,OnRenderObject") << "a script that has not started starts first";
    ClearLogs();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(LifecycleLog(), "OnRenderObject");
    behaviour->SetEnabled(false);
    // Clearing after the disable drops its OnDisable entry, so the empty log below speaks for the
    // render callback alone.
    ClearLogs();
    GetRenderManager().InvokeOnRenderObjectCallbacks();
    EXPECT_EQ(LifecycleLog(), "");
    DestroyObjectWithChecks(&gameObject);
}

TEST_F(MonoBehaviourTest, OnRenderImageMakesTheScriptAnImageFilterOfItsCamera)
{
    // Attaching an image-effect script to an object that has no camera must still succeed.
    GameObject& plain = NewGameObject("NoCamera");
    ASSERT_NE(AddScript(plain, "RenderImageProbe"), nullptr);

    GameObject& gameObject = NewGameObject("Eye");
    std::string error;
    Camera* camera = static_cast<Camera*>(AddComponentChecked(gameObject, ClassID(Camera), nullptr, &error));
    ASSERT_NE(camera, nullptr) << error;
    EXPECT_FALSE(camera->HasImageEffects());
    MonoBehaviour* behaviour = AddScript(gameObject, "RenderImageProbe");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_TRUE(camera->HasImageEffects());
    // Held by reference, so the later checks see the camera's current filter lists as scripts are
    // enabled and disabled.
    const ImageFilters& filters = *camera->GetRenderLoop().imageFilters;
    ASSERT_EQ(filters.GetFinalFilters().size(), 1u);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
    // Copied out of the list, so the callback can be invoked directly without rendering anything.
    const ImageFilter filter = filters.GetFinalFilters()[0];
    EXPECT_EQ(filter.behaviour, behaviour);
    EXPECT_FALSE(filter.outputsLDR);

    // The callback runs the start rule first, then passes the textures' wrappers.
    RenderTexture* texture = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    ClearLogs();
    filter.callback(filter.behaviour, texture, nullptr);
    EXPECT_EQ(LifecycleLog(), "Start,OnRenderImage(source,null)");
    ClearLogs();
    // Swapping the null to the other argument shows that the source and destination are passed on
    // separately. Start is absent because the first callback already ran it.
    filter.callback(filter.behaviour, nullptr, texture);
    EXPECT_EQ(LifecycleLog(), "OnRenderImage(null,destination)");

    // Leaving its manager takes the filter away.
    behaviour->SetEnabled(false);
    EXPECT_FALSE(camera->HasImageEffects());
    behaviour->SetEnabled(true);
    EXPECT_TRUE(camera->HasImageEffects());

    // The method's attributes give the filter's flags.
    MonoBehaviour* opaque = AddScript(gameObject, "OpaqueRenderImageProbe");
    ASSERT_NE(opaque, nullptr);
    // The second script lands in the after-opaque list with the LDR flag set, while the final list
    // keeps its one entry, the first script that was enabled again above.
    ASSERT_EQ(filters.GetAfterOpaqueFilters().size(), 1u);
    EXPECT_EQ(filters.GetAfterOpaqueFilters()[0].behaviour, opaque);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters()[0].outputsLDR);
    EXPECT_EQ(filters.GetFinalFilters().size(), 1u);
    opaque->SetEnabled(false);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
    DestroyObjectWithChecks(&gameObject);
    // The test created the texture itself and no game object owns it, so it needs its own
    // deletion.
    DeleteObjectImmediate(texture);
}

TEST_F(MonoBehaviourTest, AddedDisabled_AwakeOnly_EnablingGivesOnEnableThenStartAtTheNextPass)
{
    GameObject& gameObject = NewGameObject("Probe");
    // Built by hand because the component must already be disabled at the moment it is attached.
    MonoBehaviour* behaviour = NewUnattached(Script("LifecycleProbe"), false);
    gameObject.AddComponentInternal(behaviour);
    EXPECT_EQ(LifecycleLog(), "Awake");
    EXPECT_TRUE(behaviour->DidAwake());

    ClearLogs();
    // A disabled component gets neither Start nor the per-frame calls, even though it is awake.
    frames->RunFrame();
    EXPECT_EQ(LifecycleLog(), "");

    behaviour->SetEnabled(true);
    // OnEnable runs inside SetEnabled, whereas Start waits for the next frame.
    EXPECT_EQ(LifecycleLog(), "OnEnable");
    ClearLogs();
    frames->RunFrame();
    EXPECT_EQ(LifecycleLog(), "Start,FixedUpdate,Update,LateUpdate");
}

TEST_F(MonoBehaviourTest, DisabledBeforeTheDelayedStart_TheCallIsCancelledAndStartRunsAfterTheNextEnabling)
{
    GameObject& gameObject = NewGameObject("Probe");
    MonoBehaviour* behaviour = AddScript(gameObject, "LifecycleProbe");
    ASSERT_NE(behaviour, nullptr);
    // Taken as a baseline so that other pending calls don't matter; disabling must remove exactly
    // one, the queued Start.
    const size_t pendingWithStart = frames->GetCalls().GetCallCount();
    behaviour->SetEnabled(false);
    EXPECT_EQ(frames->GetCalls().GetCallCount(), pendingWithStart - 1);
    EXPECT_EQ(LifecycleLog(), "Awake,OnEnable,OnDisable");

    ClearLogs();
    frames->RunFrames(2);
    EXPECT_EQ(LifecycleLog(), "");
    EXPECT_FALSE(behaviour->DidStart());

    // The log is not cleared between enabling and the frame, so one string proves that OnEnable
    // precedes the newly queued Start.
    behaviour->SetEnabled(true);
    frames->RunFrame();
    EXPECT_EQ(LifecycleLog(), "OnEnable,Start,FixedUpdate,Update,LateUpdate");
}

TEST_F(MonoBehaviourTest, StartRunsAtTheFirstPerFrameCallWhenThatComesBeforeTheDelayedCall)
{
    GameObject& gameObject = NewGameObject("Probe");
    MonoBehaviour* behaviour = AddScript(gameObject, "LifecycleProbe");
    ASSERT_NE(behaviour, nullptr);
    ClearLogs();
    // Calling the manager directly skips the frame-start pass that would normally run Start before
    // Update.
    GetBehaviourManager().Update();
    EXPECT_EQ(LifecycleLog(), "Start,Update");
    ClearLogs();
    // The delayed call finds Start done.
    frames->RunFrame();
    EXPECT_EQ(LifecycleLog(), "FixedUpdate,Update,LateUpdate");
}

TEST_F(MonoBehaviourTest, DeactivationWithMode1KeepsCoroutines_OtherModesStopThem)
{
    struct Case
    {
        const char* name;
        int mode;
        bool keepsCoroutines;
    };
    const Case cases[] = {
        {"mode 1", 1, true},
        {"normal", static_cast<int>(kNormalDeactivate), false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        GameObject& gameObject = NewGameObject("Probe");
        MonoBehaviour* behaviour = AddScript(gameObject, "MessageProbe");
        ASSERT_NE(behaviour, nullptr);
        ASSERT_TRUE(SendMessageToGameObject(gameObject, "Counting", nullptr));
        // Without a coroutine running at this point, the case that expects none afterwards would
        // pass without testing anything.
        ASSERT_TRUE(behaviour->HasActiveCoroutines());
        behaviour->Deactivate(static_cast<DeactivateOperation>(each.mode));
        // Both modes take the component out of its manager; they differ in what happens to the
        // coroutines.
        EXPECT_FALSE(behaviour->IsAddedToManager());
        EXPECT_EQ(behaviour->HasActiveCoroutines(), each.keepsCoroutines);
        DestroyObjectWithChecks(&gameObject);
    }
}

TEST_F(MonoBehaviourTest, InactiveGameObject_NoCallbacksUntilActivated)
{
    GameObject& gameObject = NewGameObject("Probe");
    // The object is made inactive before the component arrives, so attaching an enabled script
    // must hold back Awake as well as OnEnable.
    gameObject.Deactivate();
    gameObject.SetSelfActiveInternal(false);
    MonoBehaviour* behaviour = NewUnattached(Script("LifecycleProbe"), true);
    gameObject.AddComponentInternal(behaviour);
    EXPECT_EQ(LifecycleLog(), "");
    frames->RunFrame();
    EXPECT_EQ(LifecycleLog(), "");

    // Activation delivers both withheld callbacks at once, in their usual order.
    gameObject.SetActiveRecursively(true);
    EXPECT_EQ(LifecycleLog(), "Awake,OnEnable");
}

TEST_F(MonoBehaviourTest, UnusableScriptsAreReportedAndLeaveNoInstance)
{
    struct Case
    {
        const char* name;
        const char* className;   // null: no script at all
        const char* warning;
    };
    const Case cases[] = {
        {"missing", nullptr, "The referenced script on this Behaviour is missing!"},
        {"abstract", "AbstractScript", "The class in script file named 'AbstractScript' is abstract. Change script to be not abstract!"},
        {"not derived", "PlainClass", "is not derived from MonoBehaviour or ScriptableObject!"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // A null class name leaves the script null, which is the missing-script case.
        MonoScript* script = each.className != nullptr ? MonoScript::CreateForClass(GetTestClass(each.className)) : nullptr;
        if (script != nullptr)
            script->SetName(each.className);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID(MonoBehaviour), 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(script);
        // Capturing starts after SetScript, so the warning must come from the rebuild.
        LogCapture log;
        behaviour->RebuildScriptInstance(nullptr);
        EXPECT_TRUE(log.Contains(each.warning));
        EXPECT_EQ(behaviour->GetInstance(), nullptr);
        // The component was never attached, so no game object will destroy it.
        DeleteObjectWithLabel(behaviour);
    }
}

TEST_F(MonoBehaviourTest, ScriptMissingWarningWhenTheSameNullReferenceIsSetAgain)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID(MonoBehaviour), 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture log;
    behaviour->CheckScriptMissing(nullptr, nullptr);
    // The exact count also catches the warning being logged twice.
    EXPECT_EQ(log.CountContaining("The referenced script on this Behaviour is missing!"), 1u);
    DeleteObjectWithLabel(behaviour);
}

TEST_F(MonoBehaviourTest, DestroyingFromItsOwnDestructionIsRefused)
{
    GameObject& gameObject = NewGameObject("Probe");
    MonoBehaviour* behaviour = AddScript(gameObject, "LifecycleProbe");
    ASSERT_NE(behaviour, nullptr);
    // The first call puts the component into destruction; the second stands for a destroy request
    // made from inside it, and capturing starts between them so the message must come from the
    // second.
    behaviour->WillDestroyComponent();
    LogCapture log;
    behaviour->WillDestroyComponent();
    EXPECT_TRUE(log.Contains("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
}

TEST_F(MonoBehaviourTest, ScriptableObjectCreatedWithNewIsWarnedAndStillBoundAndAwake)
{
    // The script is registered first because a class without a script of its name can't be turned
    // into an asset.
    MonoScript* script = Script("ProbeAsset");
    ASSERT_NE(script, nullptr);
    // Allocates the managed object alone, as a plain new would, leaving it without a native
    // object.
    MonoObject* made = ScriptingObjectNew(GetTestClass("ProbeAsset"));
    LogCapture log;
    Object* created = CheckScriptableObjectCreation(made);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(log.Contains("MirelTests.ProbeAsset must be instantiated using the ScriptableObject.CreateInstance method instead of new ProbeAsset."));
    // The new native object adopts the existing managed one instead of making another, and the
    // wrapper's instance ID points back to it.
    EXPECT_EQ(created->GetCachedScriptingObject(), made);
    EXPECT_EQ(ScriptingWrapperInstanceID(made), created->GetInstanceID());
    EXPECT_EQ(StaticLog("ProbeAsset"), "asset:Awake,asset:OnEnable");

    // A bound object returns at once.
    EXPECT_EQ(CheckScriptableObjectCreation(made), nullptr);
    DestroyObjectWithChecks(created);
    EXPECT_EQ(StaticLog("ProbeAsset"), "asset:Awake,asset:OnEnable,asset:OnDisable,asset:OnDestroy");
}

TEST_F(MonoBehaviourTest, ScriptAssetCreationFailuresAreLogged)
{
    LogCapture log;
    EXPECT_EQ(FindScriptForScriptableObjectClass(nullptr), nullptr);
    EXPECT_EQ(FindScriptForScriptableObjectClass(GetTestClass("PlainClass")), nullptr);
    // Registering this script gets the lookup past the name check that PlainClass fails, so the
    // refusal comes from the base class instead.
    Script("LifecycleProbe");
    EXPECT_EQ(FindScriptForScriptableObjectClass(GetTestClass("LifecycleProbe")), nullptr);
    EXPECT_TRUE(log.Contains("Instance couldn't be created because type was null."));
    EXPECT_TRUE(log.Contains("Instance of PlainClass couldn't be created because there is no script with that name."));
    EXPECT_TRUE(log.Contains("Instance of LifecycleProbe couldn't be created. The the script class needs to derive from ScriptableObject."));
}

TEST_F(MonoBehaviourTest, OnGUI_ExitExceptionsEndThePassQuietly_OtherExceptionsAreLogged)
{
    struct Case
    {
        const char* name;
        int mode;
        bool logged;
    };
    const Case cases[] = {
        {"no exception", 0, false},
        {"exit exception", 1, false},
        {"exit exception as the inner exception", 2, false},
        {"plain exception", 3, true},
    };
    // The manager must exist before the script is attached, since an enabled script with OnGUI
    // registers there; the count of 1 below confirms it.
    GUIEventManager::Create();
    GameObject& gameObject = NewGameObject("GUI");
    MonoBehaviour* behaviour = AddScript(gameObject, "GUIProbe");
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(GetGUIEventManagerPtr()->GetScriptCount(), 1);
    MonoClass* probe = GetTestClass("GUIProbe");
    MonoClassField* mode = mono_class_get_field_from_name(probe, "mode");
    MonoClassField* calls = mono_class_get_field_from_name(probe, "calls");
    // Static fields are read and written through the class's vtable in the current domain, so the
    // probe can be steered without touching its instance.
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), probe);
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        int32_t value = each.mode;
        mono_field_static_set_value(vtable, mode, &value);
        int32_t before = 0;
        mono_field_static_get_value(vtable, calls, &before);
        LogCapture log;
        // The result is false in all four cases, so the exception cases are told apart by the log
        // and not by the return value.
        EXPECT_FALSE(behaviour->DoGUI(1, 0));
        int32_t after = 0;
        mono_field_static_get_value(vtable, calls, &after);
        // Proves that OnGUI really ran; otherwise a quiet log could simply mean it was never
        // called.
        EXPECT_EQ(after, before + 1);
        EXPECT_EQ(log.Contains("plain failure in OnGUI"), each.logged);
    }
    // Disabling removes the script from the manager's count, and this is checked while the manager
    // still exists.
    behaviour->SetEnabled(false);
    EXPECT_EQ(GetGUIEventManagerPtr()->GetScriptCount(), 0);
    GUIEventManager::Cleanup();
}
}
