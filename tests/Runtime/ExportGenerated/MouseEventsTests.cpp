// SendMouseEvents frame by frame: the real input manager and camera list, a physics scene whose
// ray hits are injected, and a script component that writes down the messages it receives.
// Also the reflective calls of SetupCoroutine and the equality of NativePointerObject.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/StandIn/Colliders.h"
#include "Runtime/Dynamics/StandIn/PhysicsManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
class PointerCollider : public Collider
{
public:
    using Collider::Collider;
};

// Every ray hits the collider while `answer` is set.
class InjectedHits : public PhysicsManager
{
public:
    bool RaycastClosest(const Ray&, float distance, RaycastHit& out, uint32_t layerMask) override
    {
        masks.push_back(layerMask);
        distances.push_back(distance);
        if (!answer)
            return false;
        out = RaycastHit {};
        out.collider = collider;
        return true;
    }

    std::vector<uint32_t> masks;
    std::vector<float> distances;
    bool answer = false;
    Collider* collider = nullptr;
};

class MouseEventsTest : public EngineCallTest
{
protected:
    void SetUp() override
    {
        EngineCallTest::SetUp();
        if (HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 960.0f));
        input = static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kInputManagerSlot, input);
        input->SetMousePosition(100.0f, 100.0f);
        camera = static_cast<Camera*>(CreateObjectOfClass(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault));
        GetRenderManager().AddCamera(camera);

        target = &CreateGameObject("SbClickable", "Transform", nullptr);
        PointerCollider* collider = new (MIREL_MALLOC(kMemBaseObject, sizeof(PointerCollider))) PointerCollider(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(collider);
        target->AddComponentInternal(collider);
        script = MonoScript::CreateForClass(GetTestClass("MouseReceiver"));
        std::string error;
        Component* receiver = AddComponentChecked(*target, ClassID(MonoBehaviour), script, &error);
        ASSERT_NE(receiver, nullptr) << error;
        receiverWrapper = GetScriptingWrapper(receiver);

        scene.collider = collider;
        SetPhysicsManager(&scene);
        // Forget what an earlier test left under the pointer.
        Frame(false, false);
        Log();
        scene.masks.clear();
        scene.distances.clear();
    }

    void TearDown() override
    {
        Frame(false, false);   // the static state of SendMouseEvents forgets the target
        SetPhysicsManager(nullptr);
        if (target != nullptr)
            DestroyHierarchy(target);
        if (script != nullptr)
            DeleteObjectWithLabel(script);
        if (camera != nullptr)
            DeleteObjectWithLabel(camera);
        SetGameManager(kInputManagerSlot, nullptr);
        if (input != nullptr)
            DeleteObjectWithLabel(input);
        EngineCallTest::TearDown();
    }

    // One frame: the button state, whether the ray hits, then the engine's per-frame call.
    void Frame(bool held, bool hit, int mouseUsed = 0)
    {
        input->EndFrame();
        input->SetKeyState(kMouseButtonKeyCode, held);
        scene.answer = hit;
        int used = mouseUsed;
        int skip = 1;
        void* arguments[] = {&used, &skip};
        Call("SendMouseEvents", "DoSendMouseEvents", arguments, 2);
        EXPECT_EQ(raised, "");
    }

    std::string Log()
    {
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic("MouseProbe", "TakeLog", nullptr, 0)));
    }

    InputManager* input = nullptr;
    Camera* camera = nullptr;
    GameObject* target = nullptr;
    MonoScript* script = nullptr;
    MonoObject* receiverWrapper = nullptr;
    InjectedHits scene;
};

struct MouseFrame
{
    const char* name;
    bool held;
    bool hit;
    const char* messages;
};
}

class MouseEventsFrames : public MouseEventsTest
{
protected:
    void Run(const std::vector<MouseFrame>& frames)
    {
        for (const MouseFrame& frame : frames)
        {
            SCOPED_TRACE(frame.name);
            Frame(frame.held, frame.hit);
            EXPECT_EQ(Log(), frame.messages);
        }
    }
};

TEST_F(MouseEventsFrames, PressDragOffAndRelease_NoClick)
{
    Run({
        {"pointer arrives", false, true, "Enter,Over,"},
        {"stays", false, true, "Over,"},
        {"press", true, true, "Down,Over,"},
        {"drag over it", true, true, "Drag,Over,"},
        {"drag off it", true, false, "Drag,Exit,"},
        {"drag elsewhere", true, false, "Drag,"},
        {"release elsewhere", false, false, "Up,"},
        {"nothing more", false, false, ""},
    });
}

TEST_F(MouseEventsFrames, PressAndReleaseOverIt_ClickBeforeUp)
{
    Run({
        {"press on arrival", true, true, "Down,Enter,Over,"},
        {"release over it", false, true, "Click,Up,Over,"},
        {"leave", false, false, "Exit,"},
    });
}

TEST_F(MouseEventsTest, RaysLeaveOutLayer2AndUseTheFarClipAsLength)
{
    camera->SetCullingMask(0xFFu);
    Frame(false, true);
    ASSERT_EQ(scene.masks.size(), 1u);
    EXPECT_EQ(scene.masks[0], 0xFBu);
    EXPECT_EQ(scene.distances[0], camera->GetFar());
    Log();
}

TEST_F(MouseEventsTest, FarClipZero_NoRay)
{
    Frame(false, true);
    EXPECT_EQ(Log(), "Enter,Over,");
    camera->SetFar(0.0f);
    scene.masks.clear();
    Frame(false, true);
    EXPECT_TRUE(scene.masks.empty()) << "no ray is cast";
    EXPECT_EQ(Log(), "Exit,") << "a camera that clears its background clears the channel";
    camera->SetFar(1000.0f);
}

TEST_F(MouseEventsTest, MouseUsedByTheGui_ObjectUnderThePointerIsLeft)
{
    Frame(false, true);
    EXPECT_EQ(Log(), "Enter,Over,");
    Frame(false, true, 1);
    EXPECT_EQ(Log(), "Exit,");
}

TEST_F(MouseEventsTest, PointerOutsideTheCamerasRect_NoRay)
{
    input->SetMousePosition(700.0f, 100.0f);
    Frame(false, true);
    EXPECT_TRUE(scene.masks.empty());
    EXPECT_EQ(Log(), "");
}

TEST_F(MouseEventsTest, InvokeMember_WithAndWithoutAValue)
{
    void* plain[] = {receiverWrapper, ScriptingStringNew("Plain"), nullptr};
    MonoObject* result = Call("SetupCoroutine", "InvokeMember", plain, 3);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)), "plain");
    void* withValue[] = {receiverWrapper, ScriptingStringNew("WithValue"), ScriptingStringNew("text")};
    result = Call("SetupCoroutine", "InvokeMember", withValue, 3);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)), "with text");
    void* missing[] = {receiverWrapper, ScriptingStringNew("Missing"), nullptr};
    Call("SetupCoroutine", "InvokeMember", missing, 3);
    EXPECT_NE(raised, "") << "the class library's missing-method exception comes back";
}

TEST_F(MouseEventsTest, NativePointerObjects_EqualByPointer)
{
    MonoClass* klass = EngineClass("NativePointerObject");
    MonoClassField* field = mono_class_get_field_from_name(klass, "m_Ptr");
    auto make = [&](intptr_t pointer) {
        MonoObject* object = mono_object_new(mono_domain_get(), klass);
        mono_field_set_value(object, field, &pointer);
        return object;
    };
    MonoObject* a = make(0x1234);
    MonoObject* sameAsA = make(0x1234);
    MonoObject* other = make(0x5678);
    MonoObject* zero = make(0);
    struct Case
    {
        const char* name;
        MonoObject* x;
        MonoObject* y;
        bool equal;
    };
    const Case cases[] = {
        {"same pointer", a, sameAsA, true},
        {"other pointer", a, other, false},
        {"zero pointer equals null", zero, nullptr, true},
        {"null equals zero pointer", nullptr, zero, true},
        {"live pointer is not null", a, nullptr, false},
        {"both null", nullptr, nullptr, true},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        void* arguments[] = {each.x, each.y};
        EXPECT_EQ(CallBool("NativePointerObject", "op_Equality", nullptr, arguments, 2), each.equal);
        EXPECT_EQ(CallBool("NativePointerObject", "op_Inequality", nullptr, arguments, 2), !each.equal);
    }
    void* truthZero[] = {zero};
    EXPECT_FALSE(CallBool("NativePointerObject", "op_Implicit", nullptr, truthZero, 1));
    void* truthLive[] = {a};
    EXPECT_TRUE(CallBool("NativePointerObject", "op_Implicit", nullptr, truthLive, 1));
    void* equalsArgs[] = {sameAsA};
    EXPECT_TRUE(CallBool("NativePointerObject", "Equals", a, equalsArgs, 1));
}
