// The Debug, Time and Input bindings against the real time and input managers and the platform's
// touch input, called through the runtime as scripts call them.
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManualClock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Fixture that puts a newly made time manager and input manager into the global manager slots and
// starts the screen manager and the touch input. The bindings called by name therefore read the
// same objects that a test drives directly through time and input. Time passes through the manual
// clock, so a test chooses how much goes by between two frames.
class FrameBindingsTest : public EngineCallTest
{
protected:
    void SetUp() override
    {
        EngineCallTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // asked for here before building on it.
        if (HasFatalFailure())
            return;
        clock.Advance(50.0);
        time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
        input = static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kTimeManagerSlot, time);
        SetGameManager(kInputManagerSlot, input);
        InitializeScreenManager();
        iPhoneInput::Init();
    }

    void TearDown() override
    {
        // Touch input is not owned by the fixture, so starting it afresh drops the touches a test
        // has left behind.
        iPhoneInput::Init();
        ReleaseScreenManager();
        // The slots are emptied before the managers are deleted, so the global table does not
        // point at a deleted object in between.
        SetGameManager(kTimeManagerSlot, nullptr);
        SetGameManager(kInputManagerSlot, nullptr);
        DeleteObjectWithLabel(time);
        DeleteObjectWithLabel(input);
        EngineCallTest::TearDown();
    }

    // Answers -1 when the call gave no object, for instance because it raised. The times read here
    // are not negative, so a failed call cannot pass for a result.
    float CallFloat(const char* className, const char* methodName)
    {
        MonoObject* result = Call(className, methodName);
        return result != nullptr ? *static_cast<float*>(mono_object_unbox(result)) : -1.0f;
    }
    // INT_MIN stands for a call without a result, which keeps a failure apart from a real count of
    // 0.
    int CallInt(const char* className, const char* methodName, void** arguments = nullptr, int count = 0)
    {
        MonoObject* result = Call(className, methodName, arguments, count);
        return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : INT_MIN;
    }
    bool MouseCall(const char* methodName, int button)
    {
        void* arguments[] = {&button};
        return CallBool("Input", methodName, nullptr, arguments, 1);
    }
    // GetTouch's record; raised tells what it raised.
    Touch GetTouch(int index)
    {
        void* arguments[] = {&index};
        MonoObject* result = Call("Input", "GetTouch", arguments, 1);
        // Zeroed first, so a call that raised still gives a defined record. Otherwise the unboxed
        // struct is copied byte for byte, which needs the native Touch to have the layout of the
        // managed one.
        Touch touch {};
        if (result != nullptr)
            std::memcpy(&touch, mono_object_unbox(result), sizeof(touch));
        return touch;
    }

    ManualClock clock;
    TimeManager* time = nullptr;
    InputManager* input = nullptr;
};
}

TEST_F(FrameBindingsTest, Time_ReadsTheTimeManager)
{
    time->Update();
    clock.Advance(0.25);
    time->Update();
    clock.Advance(0.25);
    time->Update();
    // Without this the comparison below could pass on two zeros.
    ASSERT_GT(time->GetCurTime(), 0.0);
    // The manager's value is narrowed to float as the binding's result is, so the two can be
    // compared exactly.
    EXPECT_EQ(CallFloat("Time", "get_time"), static_cast<float>(time->GetCurTime()));
    EXPECT_EQ(CallFloat("Time", "get_realtimeSinceStartup"), static_cast<float>(time->GetRealtimeSinceStartup()));
    EXPECT_EQ(raised, "");
}

// Level 0 is a plain log and level 1 a warning; the other levels tried, 2, 7 and -1, are errors,
// so a value out of range is reported rather than dropped.
TEST_F(FrameBindingsTest, DebugLog_LevelToMode)
{
    struct Case
    {
        const char* name;
        int level;
        const char* message;
        LogType type;
        const char* logged;
    };
    const Case cases[] = {
        {"level 0 logs", 0, "plain", kLogTypeLog, "plain"},
        {"level 1 warns", 1, "careful", kLogTypeWarning, "careful"},
        {"level 2 is an error", 2, "broken", kLogTypeError, "broken"},
        {"level 7 is an error", 7, "also broken", kLogTypeError, "also broken"},
        {"negative level is an error", -1, "negative", kLogTypeError, "negative"},
        {"null message logs the empty text", 0, nullptr, kLogTypeLog, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        int level = c.level;
        // The runtime takes a value type by address and an object as the pointer itself, so the
        // level is passed as &level and the string directly.
        void* arguments[] = {&level, c.message != nullptr ? ScriptingStringNew(c.message) : nullptr, nullptr};
        Call("Debug", "Internal_Log", arguments, 3);
        EXPECT_EQ(raised, "");
        // Has to stop the test here, since Entries()[0] needs an entry.
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].type, c.type);
        EXPECT_EQ(log.Entries()[0].message, c.logged);
    }
}

// The steps share one input manager and build on each other, so their order matters: button 0 is
// held in the second step because the first one pressed it. Button n reads key 323 + n.
TEST_F(FrameBindingsTest, MouseButtons_AreKeyCodes323AndUp)
{
    struct Step
    {
        const char* name;
        // -1 leaves the keys as they are.
        int key;
        bool down;
        bool endFrameBefore;
        int button;
        bool held, pressed, released;
    };
    // The last three rows leave the range of buttons. Button -1 would land on key 322, kKeyCount -
    // kMouseButtonKeyCode on the first index past the table, and INT_MAX would overflow an int
    // once 323 is added.
    const Step steps[] = {
        {"button 0 goes down", kMouseButtonKeyCode, true, false, 0, true, true, false},
        {"button 0 held in the next frame", -1, false, true, 0, true, false, false},
        {"button 0 released", kMouseButtonKeyCode, false, true, 0, false, false, true},
        {"button 0 after the release frame", -1, false, true, 0, false, false, false},
        {"button 2 is key 325", kMouseButtonKeyCode + 2, true, false, 2, true, true, false},
        {"button 1 unaffected by button 2", -1, false, false, 1, false, false, false},
        {"negative button", -1, false, false, -1, false, false, false},
        {"button past the key table", -1, false, false, kKeyCount - kMouseButtonKeyCode, false, false, false},
        {"largest int button", -1, false, false, INT_MAX, false, false, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        // The frame ends before the key changes. The other way round, EndFrame would clear the
        // press or release that the step is about to read.
        if (s.endFrameBefore)
            input->EndFrame();
        if (s.key >= 0)
            input->SetKeyState(s.key, s.down);
        EXPECT_EQ(MouseCall("GetMouseButton", s.button), s.held);
        EXPECT_EQ(MouseCall("GetMouseButtonDown", s.button), s.pressed);
        EXPECT_EQ(MouseCall("GetMouseButtonUp", s.button), s.released);
        EXPECT_EQ(raised, "");
    }
}

TEST_F(FrameBindingsTest, AnyKeyMousePositionAndComposition)
{
    EXPECT_FALSE(CallBool("Input", "get_anyKeyDown", nullptr));
    input->SetKeyState(97, true);
    EXPECT_TRUE(CallBool("Input", "get_anyKeyDown", nullptr));
    // Key 97 is still held after this; what ends with the frame is its going down.
    input->EndFrame();
    EXPECT_FALSE(CallBool("Input", "get_anyKeyDown", nullptr));

    // From compiled managed code, as a script reads it.
    input->SetMousePosition(12.5f, 40.0f);
    // Filled with -1 so that the 0 expected for z shows it was written.
    float xyz[3] = {-1.0f, -1.0f, -1.0f};
    void* outs[] = {&xyz[0], &xyz[1], &xyz[2]};
    InvokeTestStatic("EngineApiProbe", "MousePosition", outs, 3);
    EXPECT_EQ(xyz[0], 12.5f);
    EXPECT_EQ(xyz[1], 40.0f);
    EXPECT_EQ(xyz[2], 0.0f);

    input->SetCompositionString("kana");
    EXPECT_EQ(CallString("Input", "get_compositionString", nullptr), "kana");

    struct Case
    {
        const char* name;
        float x, y;
        int32_t expectedX, expectedY;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Fractions are cut toward zero, 10.75 to 10 and -3.5 to -3. The other values need handling of
    // their own, because a plain C++ cast of NaN or 1e30 to int32_t is undefined.
    const Case cases[] = {
        {"pixels", 10.75f, 20.0f, 10, 20},
        {"NaN gives 0", nan, -3.5f, 0, -3},
        {"beyond the range gives its end", 1e30f, -1e30f, INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float value[2] = {c.x, c.y};
        void* arguments[] = {value};
        Call("Input", "INTERNAL_set_compositionCursorPos", arguments, 1);
        EXPECT_EQ(raised, "");
        int32_t x = 0, y = 0;
        input->GetCompositionCursorPos(x, y);
        EXPECT_EQ(x, c.expectedX);
        EXPECT_EQ(y, c.expectedY);
    }
}

TEST_F(FrameBindingsTest, Touches_CountRecordsAndBounds)
{
    // A view of 320 by 480 on 640 by 960 pixels gives a scale of 2. The finger at (100, 80),
    // measured from the top, becomes x = 200 and, measured from the bottom, y = 960 - 160 = 800.
    // Its move from 90 to 100 becomes a delta of 20.
    GetScreenManagerIPhone()->SetNativeSize(640, 960);
    iPhoneInput::SetTouchViewSize(320.0f, 480.0f);
    EXPECT_EQ(CallInt("Input", "get_touchCount"), 0);

    UITouch finger;
    // Differs from slot 0, so a platform ID passed on as the finger ID would show below.
    finger.id = 7;
    finger.phase = UITouchPhaseMoved;
    finger.x = 100.0f;
    finger.y = 80.0f;
    finger.previousX = 90.0f;
    finger.previousY = 80.0f;
    finger.tapCount = 2;
    iPhoneInput::ProcessTouches({finger}, {finger});
    EXPECT_EQ(CallInt("Input", "get_touchCount"), 0) << "reported once the input frame closes";
    iPhoneInput::NewInputFrame();
    ASSERT_EQ(CallInt("Input", "get_touchCount"), 1);

    // The finger ID is the touch's slot.
    const Touch touch = GetTouch(0);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(touch.fingerId, 0);
    EXPECT_EQ(touch.position[0], 200.0f);
    EXPECT_EQ(touch.position[1], 960.0f - 160.0f);
    EXPECT_EQ(touch.deltaPosition[0], 20.0f);
    EXPECT_EQ(touch.deltaPosition[1], 0.0f);
    EXPECT_EQ(touch.tapCount, 2);
    EXPECT_EQ(touch.phase, 1);
    int fingerId = 0, phase = -1;
    float x = 0.0f;
    int zero = 0;
    // Reads the same touch again from compiled managed code, which checks the record's fields as a
    // script sees them and not just through the byte copy.
    void* probe[] = {&zero, &fingerId, &x, &phase};
    InvokeTestStatic("EngineApiProbe", "TouchRecord", probe, 4);
    EXPECT_EQ(fingerId, 0);
    EXPECT_EQ(x, 200.0f);
    EXPECT_EQ(phase, 1);

    // With one touch present, 1 is the first index past the end.
    for (int index : {1, -1, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(index);
        GetTouch(index);
        EXPECT_EQ(raised, "MirelEngine.MirelException: Index out of bounds.");
    }
}

TEST_F(FrameBindingsTest, DeviceOrientation_StartsNotifications)
{
    // Stopped first, so that the last check can be met only if reading the orientation started
    // them.
    UIDeviceEndGeneratingOrientationNotifications();
    EXPECT_EQ(CallInt("Input", "get_deviceOrientation"), 1);
    EXPECT_TRUE(UIDeviceIsGeneratingOrientationNotifications());
}
