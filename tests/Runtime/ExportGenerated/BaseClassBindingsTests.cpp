// The small engine classes scripts reach: unloading unused assets and the managed operation that
// holds it, scriptable objects made with new, the device's identity, the script attributes the
// engine reads (AttributeHelperEngine), and the game object's remaining component shortcuts and
// animation calls. Called through the runtime as scripts call them (MirelTests.BaseClassProbe).
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "Platform/SystemConfiguration/NetworkInterfacesTestHooks.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/ExportGenerated/AsyncOperationBindings.h"
#include "Runtime/Misc/AssetBundleCreateOperation.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>


#include <cstddef>

#include <string>
#include <vector>

namespace
{
// Calls engine bindings through the managed runtime and compares what a script receives with the
// state of the native objects behind it. Probe and InvokeTestStatic enter through static methods
// of managed test classes, while Call invokes a method of an engine class directly and leaves the
// outcome in raised. Each Call replaces that outcome, so it has to be read before the next one.
// Managed results lead back to native objects through their cached pointer or, for asynchronous
// operations, through the stored operation pointer. The tests destroy the objects they make and
// balance the references they take, because neither is tied to the end of a test body.
class BaseClassBindingsTest : public EngineCallTest
{
protected:
    std::string Probe(const char* method, void** arguments = nullptr, int count = 0)
    {
        // The cast is unchecked, so the probe method named here must return a managed string.
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic("BaseClassProbe", method, arguments, count)));
    }

    // AttributeHelperEngine's answers for a test script class: its required types ("-" for a
    // null entry, "null" for no array) and whether it is an editor script.
    std::string Attributes(const char* className)
    {
        MonoClass* klass = GetTestClass(className);
        EXPECT_NE(klass, nullptr) << className;
        // The bindings take a System.Type, so the class is turned into its reflection object
        // first. The same one-entry argument array then serves both calls below.
        void* arguments[] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(klass))};
        MonoArray* types = reinterpret_cast<MonoArray*>(Call("AttributeHelperEngine", "GetRequiredComponents", arguments, 1));
        EXPECT_EQ(raised, "");
        // A missing array and an array without entries must stay distinguishable, so only the
        // missing one is written as a word.
        std::string text = types == nullptr ? "null" : "";
        for (int i = 0; types != nullptr && i < ScriptingArrayLength(types); ++i)
        {
            MonoReflectionType* type = mono_array_get(types, MonoReflectionType*, i);
            // Goes from the reflection object back to the class to get its name. Null entries keep
            // their place: Camera, null, Rigidbody becomes "Camera,-,Rigidbody".
            text += std::string(i > 0 ? "," : "") + (type != nullptr ? mono_class_get_name(mono_class_from_mono_type(mono_reflection_type_get_type(type))) : "-");
        }
        // CheckIsEditorScript is called without an object, hence the null before the arguments.
        const bool editor = CallBool("AttributeHelperEngine", "CheckIsEditorScript", nullptr, arguments, 1);
        return text + " editor:" + (editor ? "True" : "False");
    }
};
}

TEST_F(BaseClassBindingsTest, RequiredComponentsAndEditorScripts)
{
    struct Case
    {
        const char* klass;
        const char* expected;
    };
    // The position of each type matters here, not just its presence. NeedsCamera still answers
    // three entries, two of them null, whereas DerivedNeedsBody answers a list of two with no
    // gaps.
    const Case cases[] = {
        {"NoRequirements", "null editor:False"},
        {"NeedsCamera", "Camera,-,- editor:False"},
        {"NeedsCameraAndBody", "Camera,-,Rigidbody editor:False"},
        {"DerivedNeedsBody", "Rigidbody,Camera editor:False"},
        {"InheritsOnly", "Camera,-,Rigidbody editor:False"},
        {"NeedsTwoAttributes", "", },
        {"EditorTool", "null editor:True"},
        {"DerivedEditorTool", "null editor:True"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.klass);
        const std::string answer = Attributes(each.klass);
        // A row that gives an expected text must match it exactly and ends here. A row without one
        // goes on to the check that accepts either of two orders.
        if (each.expected[0] != '\0')
        {
            EXPECT_EQ(answer, each.expected);
            continue;
        }
        // Two attributes on one class: their non-null types, in the class library's attribute
        // order, which is not the declaration order everywhere.
        EXPECT_TRUE(answer == "Camera,Rigidbody,AudioSource editor:False" || answer == "Rigidbody,AudioSource,Camera editor:False") << answer;
    }
}

TEST_F(BaseClassBindingsTest, AddingAScriptAddsTheComponentsItRequiresFirst)
{
    MonoObject* made = InvokeTestStatic("BaseClassProbe", "AddRequiring", nullptr, 0);
    ASSERT_NE(made, nullptr);
    // The probe returns the managed game object; its cached pointer gives the native one, whose
    // component list is examined.
    GameObject* gameObject = static_cast<GameObject*>(GetCachedPtrFromScriptingWrapper(made));
    ASSERT_NE(gameObject, nullptr);
    std::vector<int> classIDs;
    // Collecting the IDs by index makes the comparison cover order and count too. Camera must
    // stand before the MonoBehaviour, and a component added twice would make the list longer than
    // three.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        classIDs.push_back(gameObject->GetComponentClassIDAtIndex(i));
    EXPECT_EQ(classIDs, (std::vector<int>{ClassID(Transform), ClassID(Camera), ClassID(MonoBehaviour)}));
    DestroyObjectWithChecks(gameObject);
}

TEST_F(BaseClassBindingsTest, UnloadUnusedAssets_TheManagedOperationHoldsOneReference)
{
    MonoObject* managed = InvokeTestStatic("BaseClassProbe", "UnloadUnused", nullptr, 0);
    ASSERT_NE(managed, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(managed)), "AsyncOperation");
    AsyncOperation* operation = ScriptingAsyncOperationPtr(managed);
    ASSERT_NE(operation, nullptr);
    operation->Retain();   // the test's own, so that the operation outlives the release below
    // Taken after the extra Retain, so it includes the test's own reference. Later checks are
    // relative to this number and do not depend on how many other holders the operation has.
    const int32_t held = operation->GetReferenceCount();

    // Releasing also clears the pointer in the managed object. That cleared pointer is what makes
    // the second call raise instead of taking away a reference that belongs to someone else.
    Call("AsyncOperation", "InternalDestroy", managed, nullptr, 0);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(operation->GetReferenceCount(), held - 1) << "the managed object's reference went back";
    EXPECT_EQ(ScriptingAsyncOperationPtr(managed), nullptr);

    Call("AsyncOperation", "InternalDestroy", managed, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException") << "a second release raises instead of releasing again";
    EXPECT_EQ(operation->GetReferenceCount(), held - 1);
    // Balances the Retain above; the operation must not be used through this pointer afterwards.
    operation->Release();
}

TEST_F(BaseClassBindingsTest, AsyncOperationMadeWithNew_HoldsNothing_AndItsFinaliserRaisesNothing)
{
    MonoObject* managed = InvokeTestStatic("BaseClassProbe", "NewAsyncOperation", nullptr, 0);
    ASSERT_NE(managed, nullptr);
    EXPECT_EQ(ScriptingAsyncOperationPtr(managed), nullptr);
    // Called directly, the release raises on the null pointer. The finaliser invoked below meets
    // the same state but has to keep the exception to itself.
    Call("AsyncOperation", "InternalDestroy", managed, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException");

    // The finaliser of such an object runs on the finaliser thread and must not raise there.
    MonoMethod* finalize = mono_class_get_method_from_name(EngineClass("AsyncOperation"), "Finalize", 0);
    ASSERT_NE(finalize, nullptr);
    MonoObject* exception = nullptr;
    // Invoking the finaliser by hand runs it on the test's thread, where an escaping exception
    // lands in this variable and can be checked.
    mono_runtime_invoke(finalize, managed, nullptr, &exception);
    EXPECT_EQ(DescribeManagedException(exception), "");
}

// A bundle creation's request answers the object behind the instance ID its engine operation
// holds, looked up at each call: null before the operation made one, the object's wrapper while
// it lives, null again once it is destroyed. A request holding another kind of operation answers
// null; one holding none raises.
TEST_F(BaseClassBindingsTest, AssetBundleCreateRequest_AnswersTheObjectBehindItsInstanceID)
{
    // A new operation starts with one reference and the Retain makes it two. The request's
    // InternalDestroy takes one back, leaving the 1 checked further down, and the final Release
    // drops the last.
    AssetBundleCreateOperation* creation = new AssetBundleCreateOperation();
    creation->Retain();   // the test's own; the managed request takes over the first
    MonoObject* request = CreateScriptingAssetBundleCreateRequest(creation);
    ASSERT_NE(request, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(request)), "AssetBundleCreateRequest");
    EXPECT_EQ(ScriptingAsyncOperationPtr(request), creation);
    EXPECT_FALSE(creation->IsFinished());
    // An operation that has not completed is a normal state for a script to poll, so the answer is
    // null without an exception, unlike a request that has no operation.
    EXPECT_EQ(Call("AssetBundleCreateRequest", "get_assetBundle", request, nullptr, 0), nullptr);
    EXPECT_EQ(raised, "");

    GameObject* bundle = NewGameObject("Bundle stand-in");
    // Complete receives only an instance ID, so a plain game object is enough to test the lookup.
    creation->Complete(bundle->GetInstanceID());
    EXPECT_TRUE(creation->IsFinished());
    EXPECT_EQ(creation->GetProgress(), 1.0f);
    MonoObject* answered = Call("AssetBundleCreateRequest", "get_assetBundle", request, nullptr, 0);
    EXPECT_EQ(raised, "");
    // Compares the managed objects themselves: the request must hand out the bundle's existing
    // wrapper, not a second one for the same native object.
    EXPECT_EQ(answered, GetScriptingWrapper(bundle));
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(answered), bundle);

    // The operation still holds the ID after this, but the ID no longer leads to an object, so the
    // same getter answers null again.
    DestroyObjectWithChecks(bundle);
    EXPECT_EQ(Call("AssetBundleCreateRequest", "get_assetBundle", request, nullptr, 0), nullptr) << "the object is gone";
    EXPECT_EQ(raised, "");

    // The request gives its reference back like any operation.
    Call("AsyncOperation", "InternalDestroy", request, nullptr, 0);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(creation->GetReferenceCount(), 1);
    Call("AssetBundleCreateRequest", "get_assetBundle", request, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException") << "a request without an operation";
    creation->Release();

    // A request made with new holds nothing; one over another operation's record answers null.
    MonoObject* empty = mono_object_new(mono_domain_get(), EngineClass("AssetBundleCreateRequest"));
    // mono_object_new only allocates the object and runs no constructor, so the constructor is
    // invoked separately.
    Call("AssetBundleCreateRequest", ".ctor", empty, nullptr, 0);
    EXPECT_EQ(raised, "");
    Call("AssetBundleCreateRequest", "get_assetBundle", empty, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException");
    MonoObject* unload = InvokeTestStatic("BaseClassProbe", "UnloadUnused", nullptr, 0);
    ASSERT_NE(unload, nullptr);
    MonoClassField* pointer = mono_class_get_field_from_name(EngineClass("AsyncOperation"), "m_Ptr");
    AsyncOperation* other = ScriptingAsyncOperationPtr(unload);
    ASSERT_NE(other, nullptr);
    // Writes the raw pointer into the field without a Retain, so two managed objects now refer to
    // an operation while only unload owns the reference.
    mono_field_set_value(empty, pointer, &other);
    EXPECT_EQ(Call("AssetBundleCreateRequest", "get_assetBundle", empty, nullptr, 0), nullptr);
    EXPECT_EQ(raised, "");
    // The borrowed pointer is cleared again; otherwise the finaliser of empty could release the
    // reference that unload owns.
    void* none = nullptr;
    mono_field_set_value(empty, pointer, &none);
}

// The stored records of the small value types scripts hand to the engine: the screen manager's
// resolution, the legacy emitter's particle (48 bytes), a cache's description and the two
// gradient keys.
TEST_F(BaseClassBindingsTest, SmallValueTypesKeepTheirStoredLayout)
{
    // Size and offsets come from the native struct, so a change to it shows up here unless the
    // managed type changes as well.
    ExpectManagedRecordLayout(EngineClass("Resolution"), sizeof(Resolution),
                              {{"m_Width", offsetof(Resolution, width)}, {"m_Height", offsetof(Resolution, height)},
                               {"m_RefreshRate", offsetof(Resolution, refreshRate)}});
    // The offsets are written out: two vectors of 12 bytes, five fields of 4 bytes from 24 to 43,
    // and the colour in the last 4 bytes, 44 to 47.
    ExpectManagedRecordLayout(EngineClass("Particle"), 48,
                              {{"m_Position", 0}, {"m_Velocity", 12}, {"m_Size", 24}, {"m_Rotation", 28}, {"m_AngularVelocity", 32},
                               {"m_Energy", 36}, {"m_StartEnergy", 40}, {"m_Color", 44}});
    // The name is a reference, so the layout follows the pointer size: with 8-byte pointers
    // bytesUsed is at 8, expires at 12 and the size is 16; with 4-byte pointers they are 4, 8 and
    // 12.
    ExpectManagedRecordLayout(EngineClass("CacheIndex"), sizeof(void*) + 8,
                              {{"name", 0}, {"bytesUsed", sizeof(void*)}, {"expires", sizeof(void*) + 4}});
    // The colour fills the first 16 bytes, which puts the time at 16 and the end at 20.
    ExpectManagedRecordLayout(EngineClass("GradientColorKey"), 20, {{"color", 0}, {"time", 16}});
    ExpectManagedRecordLayout(EngineClass("GradientAlphaKey"), 8, {{"alpha", 0}, {"time", 4}});
    // Both requests are engine operations: AsyncOperation's field holds their record.
    for (const char* request : {"AssetBundleRequest", "AssetBundleCreateRequest"})
    {
        SCOPED_TRACE(request);
        EXPECT_EQ(mono_class_get_parent(EngineClass(request)), EngineClass("AsyncOperation"));
        // Equal instance sizes show that the requests add no instance storage of their own to
        // AsyncOperation.
        EXPECT_EQ(mono_class_instance_size(EngineClass(request)), mono_class_instance_size(EngineClass("AsyncOperation")));
    }
}

TEST_F(BaseClassBindingsTest, ScriptableObjectMadeWithNew_IsWarnedAndBound)
{
    MonoClass* klass = GetTestClass("MadeWithNew");
    ASSERT_NE(klass, nullptr);
    // The script record is made only when the manager has none for this class, so the test does
    // not depend on whether something registered it earlier.
    if (manager->FindScriptForClass(klass) == nullptr)
    {
        ASSERT_NE(MonoScript::CreateForClass(klass), nullptr);
    }
    // The capture has to be in place before the object is made, since the warning is logged during
    // that call.
    LogCapture log;
    MonoObject* made = InvokeTestStatic("BaseClassProbe", "NewScriptableObject", nullptr, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(log.Contains("MirelTests.MadeWithNew must be instantiated using the ScriptableObject.CreateInstance method instead of new MadeWithNew."));
    Object* native = GetCachedPtrFromScriptingWrapper(made);
    ASSERT_NE(native, nullptr) << "the managed object has its engine script object";
    EXPECT_EQ(native->GetClassID(), ClassID(MonoBehaviour));
    // The link must hold in both directions: the managed object leads to the native one, and the
    // native one back to the same managed object.
    EXPECT_EQ(native->GetCachedScriptingObject(), made);
    DestroyObjectWithChecks(native);
}

TEST_F(BaseClassBindingsTest, DeviceIdentifierIsTheMd5OfTheHardwareAddressText)
{
    // md5sum of the address texts.
    struct Case
    {
        uint8_t address[6];
        const char* expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, "528c8e6cd4a3c6598999a0e9df15ad32"},
        {{0x02, 0x42, 0xAC, 0x11, 0x00, 0x02}, "37433a93ff91c7ef96506b7d6cc793ec"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "3c56e5786fd131b9e19113e4a93cd073"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.expected);
        EXPECT_EQ(DeviceUniqueIdentifierOfHardwareAddress(each.address), each.expected);
    }

    // The script sees the identifier of "en0" and the system's name and version.
    const uint8_t en0[6] = {0x02, 0x42, 0xAC, 0x11, 0x00, 0x02};
    // The address is set before the device information is reset, so that the probe below works
    // from this address and not from an identifier obtained earlier.
    NetInterfacesSetForTests(en0, 0);
    ResetDeviceInformationForTests();
    const std::string answer = Probe("DeviceInfo");
    // These are the same six bytes as in the table's second row, so the same digest is expected,
    // followed by the separator, the system name and the version.
    EXPECT_EQ(answer, std::string("37433a93ff91c7ef96506b7d6cc793ec|") + UIDeviceGetSystemName() + " " + UIDeviceGetSystemVersion());
    const std::string identifier = answer.substr(0, answer.find('|'));
    // An MD5 digest has 16 bytes, written as two hexadecimal digits each, which gives 32
    // characters.
    EXPECT_EQ(identifier.size(), 32u);
    EXPECT_EQ(identifier.find_first_not_of("0123456789abcdef"), std::string::npos) << identifier;
    EXPECT_EQ(Probe("DeviceInfo"), answer) << "the identifier stays";
    // The checks above are EXPECTs, which carry on after a failure, so the replaced address is
    // removed for later tests even when one of them fails.
    NetInterfacesResetForTests();
    ResetDeviceInformationForTests();
}

TEST_F(BaseClassBindingsTest, ComponentShortcutsAndAnimationCalls)
{
    GameObject* gameObject = NewGameObjectWithTransform("BcShortcuts");
    Object* renderer = CreateObjectOfClass(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(renderer, nullptr);
    renderer->Reset();
    gameObject->AddComponentInternal(static_cast<Component*>(renderer));
    // One array serves both probes: Shortcuts is given a count of 1 and sees only the game object,
    // and the second slot is filled with the clip before Animations is called with 2.
    void* arguments[] = {GetScriptingWrapper(gameObject), nullptr};
    EXPECT_EQ(Probe("Shortcuts", arguments, 1),
              "renderer:Component audio:null animation:null light:null particleSystem:null particleEmitter:null hingeJoint:null guiTexture:null "
              "guiElement:null guiText:null networkView:null constantForce:null collider:null");
    EXPECT_EQ(Call("GameObject", "get_renderer", GetScriptingWrapper(gameObject), nullptr, 0), GetScriptingWrapper(renderer));

    AnimationClip* clip = static_cast<AnimationClip*>(ProduceObject<AnimationClip>(kMemBaseObject, kCreateObjectDefault));
    // The clip is produced directly, so it is given its instance ID here, before a wrapper is
    // requested for it.
    Object::AssignNewInstanceID(clip);
    arguments[1] = GetScriptingWrapper(clip);
    LogCapture log;
    // With a real clip the calls only log that they are unsupported; a null clip must still raise.
    EXPECT_EQ(Probe("Animations", arguments, 2), "clip:none nullClip:NullReferenceException");
    EXPECT_TRUE(log.Contains("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();"));
    EXPECT_TRUE(log.Contains("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();"));
    // The clip was never attached to the game object, so destroying the hierarchy would not delete
    // it.
    DeleteObjectWithLabel(clip);
    DestroyHierarchy(gameObject);
}
