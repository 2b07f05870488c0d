// SendMouseEvents frame by frame: the real input manager and camera list, a physics scene whose
// ray hits are injected, the camera's real GUI layer over a GUI texture, and script components
// that write down the messages they receive. Also the reflective calls of SetupCoroutine and the
// equality of NativePointerObject.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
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
// Drives the engine's per-frame mouse call with a chosen button state, pointer position and ray
// result, then compares the exact text of the messages that scripts wrote down. MouseEventsTest
// builds the scene, Frame advances it by one step, and Log hands over what was written since the
// last read. The ray's hit is injected, while the GUI element's hit comes from the real layer and
// the pointer position. What is pressed or hovered lives in static state that outlasts a test, so
// set-up and tear-down both run a frame with the button up.
class PointerCollider : public Collider
{
public:
    using Collider::Collider;
};

// Every ray hits the collider while `answer` is set.
class InjectedHits : public PhysicsManager
{
public:
    using PhysicsManager::PhysicsManager;
    // The mask and length are recorded before the answer is chosen, so a miss also counts as a
    // cast ray. Tests rely on this: an empty `masks` means that no ray was cast, not that it hit
    // nothing.
    bool RaycastClosest(const Ray&, float distance, RaycastHit& out, uint32_t layerMask) override
    {
        masks.push_back(layerMask);
        distances.push_back(distance);
        if (!answer)
            return false;
        // Starts from a fresh hit, so nothing from the caller's earlier use of `out` remains; only
        // the collider is filled in.
        out = RaycastHit {};
        out.collider = collider;
        return true;
    }

    // Entry i of `masks` and entry i of `distances` belong to the same ray.
    std::vector<uint32_t> masks;
    std::vector<float> distances;
    bool answer = false;
    // Not owned: the collider is a component of the fixture's target.
    Collider* collider = nullptr;
};

class MouseEventsTest : public EngineCallTest
{
protected:
    // Order matters here: the input manager must be in its slot before the pointer is set and
    // frames run, and the injected scene goes in last, just before the first frame needs it.
    void SetUp() override
    {
        EngineCallTest::SetUp();
        // A fatal assertion in the base only returns from the base's SetUp, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        // The window is 640 by 960, so a pointer at (100, 100) is inside it and one at x = 700 is
        // outside.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 960.0f));
        input = static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kInputManagerSlot, input);
        input->SetMousePosition(100.0f, 100.0f);
        // Joins the render manager's cameras as it becomes active.
        cameraObject = &CreateGameObject("SbMouseCamera", "Transform", "Camera", nullptr);
        camera = cameraObject->QueryComponent<Camera>();

        target = &CreateGameObject("SbClickable", "Transform", nullptr);
        PointerCollider* collider = new (MIREL_MALLOC(kMemBaseObject, sizeof(PointerCollider))) PointerCollider(kMemBaseObject, kCreateObjectDefault);
        // The collider is built with placement new instead of through CreateObjectOfClass, so it
        // is given its instance ID by hand before it joins the game object.
        Object::AssignNewInstanceID(collider);
        target->AddComponentInternal(collider);
        script = MonoScript::CreateForClass(GetTestClass("MouseReceiver"));
        std::string error;
        Component* receiver = AddComponentChecked(*target, ClassID(MonoBehaviour), script, &error);
        ASSERT_NE(receiver, nullptr) << error;
        receiverWrapper = GetScriptingWrapper(receiver);

        scene = new (MIREL_MALLOC(kMemBaseObject, sizeof(InjectedHits))) InjectedHits(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(scene);
        // The manager in the slot is remembered before it is replaced, so that TearDown can put it
        // back for later tests.
        previousPhysics = FindGameManager(kPhysicsManagerSlot);
        SetGameManager(kPhysicsManagerSlot, scene);
        scene->collider = collider;
        // Forget what an earlier test left under the pointer.
        Frame(false, false);
        // Drops whatever the settling frame caused. That frame may also have cast a ray, so the
        // recorded masks and distances are emptied too; otherwise a test that expects exactly one
        // ray would count two.
        Log();
        scene->masks.clear();
        scene->distances.clear();
    }

    // The frame comes first, while the target, camera and input manager still exist. After that
    // each manager leaves its slot before it is deleted, so no slot points to freed memory, and
    // the target goes before the script that its component was made from.
    void TearDown() override
    {
        Frame(false, false);   // the static state of SendMouseEvents forgets the target
        // Still null when SetUp stopped because the receiver could not be added.
        if (scene != nullptr)
        {
            SetGameManager(kPhysicsManagerSlot, previousPhysics);
            DeleteObjectWithLabel(scene);
        }
        if (target != nullptr)
            DestroyHierarchy(target);
        if (script != nullptr)
            DeleteObjectWithLabel(script);
        if (cameraObject != nullptr)
            DestroyHierarchy(cameraObject);
        SetGameManager(kInputManagerSlot, nullptr);
        if (input != nullptr)
            DeleteObjectWithLabel(input);
        EngineCallTest::TearDown();
    }

    // One frame: the button state, whether the ray hits, then the engine's per-frame call.
    void Frame(bool held, bool hit, int mouseUsed = 0)
    {
        // The previous frame's input is closed before the new button state is set, so the call
        // below still sees this frame's change. Held for two frames in a row therefore gives a
        // press first and a drag second.
        input->EndFrame();
        input->SetKeyState(kMouseButtonKeyCode, held);
        if (scene != nullptr)
            scene->answer = hit;
        int used = mouseUsed;
        int skip = 1;
        // Mono's invoke convention takes value types by address, hence the pointers to two local
        // ints.
        void* arguments[] = {&used, &skip};
        Call("SendMouseEvents", "DoSendMouseEvents", arguments, 2);
        // An exception from the managed side fails the test at this frame but lets the remaining
        // frames run.
        EXPECT_EQ(raised, "");
    }

    // Reading also empties the log, so each call returns only the messages since the call before
    // it. Calling it and ignoring the result is how tests discard messages.
    std::string Log()
    {
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic("MouseProbe", "TakeLog", nullptr, 0)));
    }

    InputManager* input = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    GameObject* target = nullptr;
    MonoScript* script = nullptr;
    // The managed side of the receiver component; InvokeMember is called on it.
    MonoObject* receiverWrapper = nullptr;
    InjectedHits* scene = nullptr;   // in slot 10 for the test
    GameManager* previousPhysics = nullptr;
};

// One row of a sequence. `messages` is the whole expected text for that frame, in order, with a
// comma after each message; an empty string means that nothing may arrive.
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
    // Rows are not independent: hover and press carry over from one to the next, so moving or
    // removing a row changes what the later ones should expect.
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

// The pressed object keeps the drag after the pointer leaves it: "drag off it" gives Drag and then
// Exit, and the following frame gives Drag alone. The release still reaches it as Up, but without
// Click, since the ray no longer hits it.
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

// Button messages come before hover messages within a frame, so a press in the frame of arrival
// gives Down ahead of Enter and Over.
TEST_F(MouseEventsFrames, PressAndReleaseOverIt_ClickBeforeUp)
{
    Run({
        {"press on arrival", true, true, "Down,Enter,Over,"},
        {"release over it", false, true, "Click,Up,Over,"},
        {"leave", false, false, "Exit,"},
    });
}

// The culling mask 0xFF has bits 0 to 7 set; taking out bit 2, worth 4, leaves 0xFB. The ray's
// length must equal the far clip exactly.
TEST_F(MouseEventsTest, RaysLeaveOutLayer2AndUseTheFarClipAsLength)
{
    camera->SetCullingMask(0xFFu);
    Frame(false, true);
    ASSERT_EQ(scene->masks.size(), 1u);
    EXPECT_EQ(scene->masks[0], 0xFBu);
    EXPECT_EQ(scene->distances[0], camera->GetFar());
    Log();
}

TEST_F(MouseEventsTest, FarClipZero_NoRay)
{
    Frame(false, true);
    EXPECT_EQ(Log(), "Enter,Over,");
    camera->SetFar(0.0f);
    // The first frame cast a ray of its own, which must be forgotten before checking that the
    // second casts none.
    scene->masks.clear();
    Frame(false, true);
    EXPECT_TRUE(scene->masks.empty()) << "no ray is cast";
    EXPECT_EQ(Log(), "Exit,") << "a camera that clears its background clears the channel";
    camera->SetFar(1000.0f);
}

// The injected ray is still set to hit in the second frame, so the Exit comes from the `mouseUsed`
// flag alone.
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
    EXPECT_TRUE(scene->masks.empty());
    EXPECT_EQ(Log(), "");
}

// A null third argument calls the member without a value; otherwise the value is handed on, and
// "text" comes back as "with text". `raised` is checked before the result is read as a string,
// because a call that threw has no string to convert.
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
    // mono_object_new does not run a constructor, so the pointer is written straight into the
    // field. The values are plain numbers to compare and lead to no native object.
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
    // Zero against null is tried in both orders, because the operator must treat either side being
    // null the same way.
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
        // The operators are static and take both objects as arguments, with no instance. Equals
        // further down is an instance method, so `a` is passed as the instance and only the other
        // object as an argument.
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

namespace
{
// The mouse camera gets a GUI layer, over a GUI texture "SbGuiButton" covering (50, 50) to
// (150, 150) of the window with a script that marks its messages "gui.". The pointer at
// (100, 100) is over the button, at (300, 300) beside it; both are inside the camera.
class MouseEventsGui : public MouseEventsTest
{
protected:
    void SetUp() override
    {
        MouseEventsTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string error;
        layer = static_cast<GUILayer*>(AddComponentChecked(*cameraObject, ClassID(GUILayer), nullptr, &error));
        ASSERT_NE(layer, nullptr) << error;
        button = &CreateGameObject("SbGuiButton", "Transform", "GUITexture", nullptr);
        // With a zero scale the transform adds no size, so the pixel inset alone sets the
        // rectangle: 50 plus a width of 100 ends at 150.
        button->QueryComponent<Transform>()->SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
        button->QueryComponent<GUITexture>()->SetPixelInset(Rectf(50.0f, 50.0f, 100.0f, 100.0f));
        guiScript = MonoScript::CreateForClass(GetTestClass("GuiMouseReceiver"));
        ASSERT_NE(AddComponentChecked(*button, ClassID(MonoBehaviour), guiScript, &error), nullptr) << error;
        // These tests render nothing, so the new element has to be registered by hand before a
        // frame can hit it.
        ApplyGUIRegistrations();
    }

    // A frame with the button up ends any press while the element still exists. The element is
    // then destroyed and its removal applied, so the frame in the base's TearDown cannot find it.
    // The base goes last because it destroys the camera that carries the layer and the input
    // manager that Frame uses.
    void TearDown() override
    {
        Frame(false, false);
        if (button != nullptr)
            DestroyHierarchy(button);
        if (guiScript != nullptr)
            DeleteObjectWithLabel(guiScript);
        ApplyGUIRegistrations();
        MouseEventsTest::TearDown();
    }

    // What a layer's render does first in the player loop: elements that joined or left since.
    static void ApplyGUIRegistrations() { GUILayer::GetRegisteredElementCount(); }

    void PointAt(bool overButton)
    {
        const float at = overButton ? 100.0f : 300.0f;
        input->SetMousePosition(at, at);
    }

    // `overButton` moves the pointer and so decides the GUI hit, while `rayHits` sets the injected
    // ray; the two can differ freely within a frame.
    struct GuiFrame
    {
        const char* name;
        bool held;
        bool overButton;
        bool rayHits;
        const char* messages;
    };

    void Run(const std::vector<GuiFrame>& frames)
    {
        for (const GuiFrame& frame : frames)
        {
            SCOPED_TRACE(frame.name);
            PointAt(frame.overButton);
            Frame(frame.held, frame.rayHits);
            EXPECT_EQ(Log(), frame.messages);
        }
    }

    GUILayer* layer = nullptr;
    GameObject* button = nullptr;
    MonoScript* guiScript = nullptr;
};
}

TEST_F(MouseEventsGui, PressDragOffAndRelease_NoClick)
{
    Run({
        {"pointer arrives", false, true, false, "gui.Enter,gui.Over,"},
        {"press", true, true, false, "gui.Down,gui.Over,"},
        {"drag off it", true, false, false, "gui.Drag,gui.Exit,"},
        {"release beside it", false, false, false, "gui.Up,"},
        {"nothing more", false, false, false, ""},
    });
}

TEST_F(MouseEventsGui, PressAndReleaseOverIt_ClickBeforeUp)
{
    Run({
        {"press on arrival", true, true, false, "gui.Down,gui.Enter,gui.Over,"},
        {"release over it", false, true, false, "gui.Click,gui.Up,gui.Over,"},
        {"leave", false, false, false, "gui.Exit,"},
    });
}

// Within each frame the element's messages come as a block before the ray target's. Hover is kept
// per channel: leaving the button gives gui.Exit while the ray target just gets another Over.
TEST_F(MouseEventsGui, BothChannelsHit_TheGuiElementHearsFirst)
{
    Run({
        {"both arrive", false, true, true, "gui.Enter,gui.Over,Enter,Over,"},
        {"press both", true, true, true, "gui.Down,gui.Over,Down,Over,"},
        {"release over both", false, true, true, "gui.Click,gui.Up,gui.Over,Click,Up,Over,"},
        {"off the button, ray still hits", false, false, true, "gui.Exit,Over,"},
        {"back over the button, ray misses", false, true, false, "gui.Enter,gui.Over,Exit,"},
    });
}

TEST_F(MouseEventsGui, ChannelsKeepTheirOwnPresses)
{
    // Pressed over the button only; the ray target that appears later gets no drag or release.
    Run({
        {"press over the button", true, true, false, "gui.Down,gui.Enter,gui.Over,"},
        {"drag, the ray now hits", true, true, true, "gui.Drag,gui.Over,Enter,Over,"},
        {"release", false, true, true, "gui.Click,gui.Up,gui.Over,Over,"},
    });
}

// The ray is set to miss, so an empty log shows that the layer itself passes over the element,
// both for hovering and for pressing.
TEST_F(MouseEventsGui, ElementsOnLayer2AreNeverHit)
{
    button->SetLayer(2);
    Run({
        {"over the button", false, true, false, ""},
        {"press over it", true, true, false, ""},
    });
}

// The ray is set to hit, yet only the element hears anything: the far clip decides whether a ray
// is cast and has no part in the GUI hit.
TEST_F(MouseEventsGui, FarClipZero_TheGuiChannelStillHits)
{
    camera->SetFar(0.0f);
    Run({
        {"over the button, no ray", false, true, true, "gui.Enter,gui.Over,"},
    });
    EXPECT_TRUE(scene->masks.empty()) << "no ray is cast";
    camera->SetFar(1000.0f);
}

// The pointer stays over the button throughout. A normal release there gives Click, Up and Over;
// with the mouse marked as used the element no longer counts as hit, so Up and Exit follow.
TEST_F(MouseEventsGui, MouseUsedByTheGui_TheElementIsLeft)
{
    PointAt(true);
    Frame(true, false);
    EXPECT_EQ(Log(), "gui.Down,gui.Enter,gui.Over,");
    Frame(false, false, 1);
    EXPECT_EQ(Log(), "gui.Up,gui.Exit,") << "released as if nothing were hit: no click";
}

TEST_F(MouseEventsGui, DestroyedElement_GetsNoMoreMessages)
{
    PointAt(true);
    Frame(true, false);
    EXPECT_EQ(Log(), "gui.Down,gui.Enter,gui.Over,");
    DestroyHierarchy(button);
    // Keeps TearDown from destroying the button a second time.
    button = nullptr;
    ApplyGUIRegistrations();
    // The button was held when the element was destroyed, so this frame is both a release and a
    // departure, the case where Up and Exit would be due.
    Frame(false, false);
    EXPECT_EQ(Log(), "") << "neither up nor exit goes to a destroyed object";
    Frame(false, false);
    EXPECT_EQ(Log(), "");
}

TEST_F(MouseEventsGui, LaterCameraThatPaintsItsBackground_ClearsOnlyThePhysicsChannel)
{
    // A second camera, drawn after the first, with no GUI layer and no ray (far clip 0).
    GameObject& secondObject = CreateGameObject("SbMouseCamera2", "Transform", "Camera", nullptr);
    Camera* second = secondObject.QueryComponent<Camera>();
    // The camera joined the list when it was created. It is taken out while its depth changes and
    // then added again, so that it is placed after the first camera.
    GetRenderManager().RemoveCamera(second);
    second->SetDepth(1.0f);
    second->SetFar(0.0f);
    GetRenderManager().AddCamera(second);

    struct Case
    {
        const char* name;
        int clearFlags;
        const char* messages;
    } const cases[] = {
        {"skybox clears the ray's hit", 1, "gui.Enter,gui.Over,"},
        {"solid colour clears it", 2, "gui.Enter,gui.Over,"},
        {"depth only keeps it", 3, "gui.Enter,gui.Over,Enter,Over,"},
        {"nothing keeps it", 4, "gui.Enter,gui.Over,Enter,Over,"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        second->SetClearFlags(each.clearFlags);
        PointAt(true);
        Frame(false, true);
        EXPECT_EQ(Log(), each.messages);
        // Moves off the button with no ray hit and discards the Exit messages, so that each case
        // starts with nothing hovered and expects Enter again.
        PointAt(false);
        Frame(false, false);
        Log();
    }
    // The fixture does not know this camera, so the test removes it itself.
    DestroyHierarchy(&secondObject);
}

// The point (60, 140) lies within 50 to 150 on both axes, so it hits despite z = -50. A miss is
// reported as "none", both beside the button and outside the 640 wide window.
TEST_F(MouseEventsGui, HitTestFromScripts)
{
    MonoObject* layerWrapper = GetScriptingWrapper(layer);
    ASSERT_NE(layerWrapper, nullptr);
    struct Case
    {
        const char* name;
        Vector3f position;
        const char* expected;
    } const cases[] = {
        {"over the button", Vector3f(100.0f, 100.0f, 0.0f), "SbGuiButton"},
        {"z is not used", Vector3f(60.0f, 140.0f, -50.0f), "SbGuiButton"},
        {"beside it", Vector3f(300.0f, 300.0f, 0.0f), "none"},
        {"outside the camera", Vector3f(700.0f, 100.0f, 0.0f), "none"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        Vector3f position = each.position;
        void* arguments[] = {layerWrapper, &position};
        MonoObject* name = InvokeTestStatic("MouseProbe", "HitTestName", arguments, 2);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(name)), each.expected);
    }
}

// The camera object is the counterpart without a GUI texture: the lookups must answer False there
// instead of raising an exception.
TEST_F(MouseEventsGui, GameObjectShortcutsFindTheGuiTexture)
{
    struct Case
    {
        const char* name;
        GameObject* gameObject;
        const char* expected;
    } const cases[] = {
        {"the button", button, "texture:True element:True same:True isElement:True"},
        {"the camera", cameraObject, "texture:False element:False same:True isElement:False"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        void* arguments[] = {GetScriptingWrapper(each.gameObject)};
        MonoObject* answer = InvokeTestStatic("MouseProbe", "GuiShortcuts", arguments, 1);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(answer)), each.expected);
    }
}
