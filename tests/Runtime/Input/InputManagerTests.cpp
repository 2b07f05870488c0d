/*
 * Checks keyboard, mouse and joystick input: the key name table, key states within and across
 * frames, the default axes, how an axis turns held keys or a stick position into a value, and how
 * axes are saved by key name. The fixture makes a new manager for each test and registers it as
 * the game manager. The tests follow the course of a frame: states are set on the manager, axes
 * are updated from them, singly or together through ProcessInput, and EndFrame then closes the
 * frame's presses and releases.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/ManualClock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

namespace
{
    class InputManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            input = NewInputManager();
            SetGameManager(kInputManagerSlot, input);
        }
        // Frees only the manager made in SetUp; a test that creates further objects deletes them
        // itself.
        void TearDown() override { DeleteObjectWithLabel(input); }

        // Separate from SetUp because the round trip test loads into a second manager, which is
        // not registered.
        static InputManager* NewInputManager()
        {
            return static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
        }

        // The index follows the rows of DefaultAxes: 0 is "Horizontal" on keys, 9 is "Horizontal"
        // on a joystick. The reference points into the manager's own array, so it must not be kept
        // across a resize or a Reset.
        InputAxis& Axis(int index) { return input->GetAxes()[index]; }

        // One frame of an axis: the keys given are held for the frame.
        void AxisFrame(InputAxis& axis, std::initializer_list<const char*> held, float dt = 0.02f)
        {
            for (const char* key : held)
                input->SetKeyState(StringToKey(key), true);
            axis.Update(*input, dt);
            for (const char* key : held)
                input->SetKeyState(StringToKey(key), false);
            // A key pressed and released within one frame reads as held until EndFrame, so without
            // this call the next AxisFrame would still see the keys of this one.
            input->EndFrame();
        }

        InputManager* input = nullptr;
    };
}

TEST(KeyTable, NamesOfEachGroup)
{
    struct Case
    {
        int code;
        const char* name;
    };
    // Codes inside the table may have no name, such as 0, 37 and 297, and give the empty string
    // like the codes outside it. Joystick buttons come in blocks of 20: the block without a
    // joystick number starts at 330, joystick 1 at 350, so button 19 of joystick 11 is 350 + 10 *
    // 20 + 19 = 569.
    const Case cases[] = {
        { 0, "" }, { 8, "backspace" }, { 9, "tab" }, { 12, "clear" }, { 13, "return" }, { 19, "pause" },
        { 27, "escape" }, { 32, "space" }, { 33, "!" }, { 36, "$" }, { 37, "" }, { 38, "&" }, { 48, "0" },
        { 64, "@" }, { 65, "" }, { 91, "[" }, { 92, "\\" }, { 96, "`" }, { 97, "a" }, { 122, "z" },
        { 127, "delete" }, { 128, "" }, { 160, "world 0" }, { 255, "world 95" }, { 256, "[0]" }, { 266, "[.]" },
        { 270, "[+]" }, { 271, "enter" }, { 272, "equals" }, { 273, "up" }, { 276, "left" },
        { 281, "page down" }, { 282, "f1" }, { 296, "f15" }, { 297, "" }, { 300, "numlock" },
        { 306, "left ctrl" }, { 313, "alt gr" }, { 322, "undo" }, { 323, "mouse 0" }, { 329, "mouse 6" },
        { 330, "joystick button 0" }, { 349, "joystick button 19" }, { 350, "joystick 1 button 0" },
        { 569, "joystick 11 button 19" },
        // Outside the table.
        { -1, "" }, { 570, "" }, { INT_MAX, "" }, { INT_MIN, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeyToString(c.code), c.name);
    }
}

// Axes are saved by key name, so two codes sharing a name would load as the same key. Codes
// without a name are skipped, as nothing leads back to them.
TEST(KeyTable, EveryNameLeadsBackToItsCode)
{
    std::set<std::string> names;
    // In the sum below, 240 is the joystick part: 12 blocks of 20 buttons, codes 330 to 569.
    int named = 0;
    for (int code = 0; code < kKeyCount; ++code)
    {
        const std::string name = KeyToString(code);
        if (name.empty())
            continue;
        ++named;
        EXPECT_TRUE(names.insert(name).second) << "repeated name " << name;
        EXPECT_EQ(StringToKey(name), code) << name;
    }
    // 7 + 31 + 6 + 26 + 1 + 96 + 17 + 9 + 15 + 23 + 7 + 240
    EXPECT_EQ(named, 478);
    // Code 0 means no key, and any name not in the table gives it. "%" has the character code 37,
    // which the table leaves nameless.
    EXPECT_EQ(StringToKey("no such key"), 0);
    EXPECT_EQ(StringToKey(""), 0);
    EXPECT_EQ(StringToKey("%"), 0);
}

TEST_F(InputManagerTest, DefaultAxes)
{
    struct Row
    {
        const char* name;
        // 0 reads keys, 1 the mouse delta, 2 a joystick axis.
        int type;
        const char *positive, *negative, *altPositive, *altNegative;
        float gravity, dead, sensitivity;
        bool snap, invert;
        // Which component of the mouse delta or which joystick axis is read; the key rows leave it
        // at 0.
        int axis;
    };
    // The order matters, because other tests reach these axes by index. A name may occur more than
    // once, as "Horizontal" does in rows 0 and 9, so that keys and a joystick can serve the same
    // name.
    const Row rows[] = {
        { "Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0 },
        { "Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0 },
        { "Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0 },
        { "Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1 },
        { "Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2 },
        { "Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0 },
        { "Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1 },
        { "Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
        { "Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0 },
    };
    ASSERT_EQ(input->GetAxes().size(), 15u);
    for (size_t i = 0; i < 15; ++i)
    {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        const InputAxis& axis = input->GetAxes()[i];
        EXPECT_EQ(axis.m_Name, row.name);
        EXPECT_EQ(axis.m_Type, row.type);
        // The axis holds key codes; comparing their names keeps the rows readable, and an unset
        // button, code 0, reads as "".
        EXPECT_EQ(KeyToString(axis.m_PositiveButton), row.positive);
        EXPECT_EQ(KeyToString(axis.m_NegativeButton), row.negative);
        EXPECT_EQ(KeyToString(axis.m_AltPositiveButton), row.altPositive);
        EXPECT_EQ(KeyToString(axis.m_AltNegativeButton), row.altNegative);
        EXPECT_FLOAT_EQ(axis.m_Gravity, row.gravity);
        EXPECT_FLOAT_EQ(axis.m_Dead, row.dead);
        EXPECT_FLOAT_EQ(axis.m_Sensitivity, row.sensitivity);
        EXPECT_EQ(axis.m_Snap, row.snap);
        EXPECT_EQ(axis.m_Invert, row.invert);
        EXPECT_EQ(axis.m_Axis, row.axis);
        EXPECT_EQ(axis.m_JoyNum, 0);
    }

    // Reset gives the defaults back instead of whatever was there.
    input->GetAxes().resize(2);
    input->SetCompositionString("abc");
    input->Reset();
    EXPECT_EQ(input->GetAxes().size(), 15u);
    EXPECT_EQ(input->GetCompositionString(), "");
}

TEST_F(InputManagerTest, KeyStatesWithinAndAcrossFrames)
{
    const int space = StringToKey("space");
    input->SetKeyState(space, true);
    EXPECT_TRUE(input->GetKey(space));
    EXPECT_TRUE(input->GetKeyDown(space));
    EXPECT_FALSE(input->GetKeyUp(space));
    EXPECT_TRUE(input->AnyKeyDown());
    input->SetKeyState(space, true);   // still held: no second press
    // Ends the press but not the hold: the key stays down until it is released, while GetKeyDown
    // and AnyKeyDown turn false.
    input->EndFrame();
    EXPECT_TRUE(input->GetKey(space));
    EXPECT_FALSE(input->GetKeyDown(space));
    EXPECT_FALSE(input->AnyKeyDown());

    // The key went down in an earlier frame, so GetKey turns false at once, unlike the press and
    // release within one frame below.
    input->SetKeyState(space, false);
    EXPECT_FALSE(input->GetKey(space));
    EXPECT_TRUE(input->GetKeyUp(space));
    input->SetKeyState(space, false);   // not held: no second release
    input->EndFrame();
    EXPECT_FALSE(input->GetKeyUp(space));

    // Pressed and released within one frame: held for this frame.
    input->SetKeyState(space, true);
    // The release takes effect on GetKey only at EndFrame; otherwise code that asks once a frame
    // would miss a quick tap.
    input->SetKeyState(space, false);
    EXPECT_TRUE(input->GetKey(space));
    EXPECT_TRUE(input->GetKeyDown(space));
    EXPECT_TRUE(input->GetKeyUp(space));
    input->EndFrame();
    EXPECT_FALSE(input->GetKey(space));

    // Mouse button b is key 323 + b; the last joystick button is the last key.
    input->SetKeyState(kMouseButtonKeyCode + 1, true);
    input->SetKeyState(kKeyCount - 1, true);
    EXPECT_TRUE(input->GetKey(StringToKey("mouse 1")));
    EXPECT_TRUE(input->GetKey(StringToKey("joystick 11 button 19")));
}

TEST_F(InputManagerTest, KeyCodesOutsideTheTableReadAsNotPressedAndAreNotStored)
{
    // Both sides of the valid range 0 to 569, from just outside it to the extremes of int.
    const int codes[] = { -1, -32, kKeyCount, kKeyCount + 1, 576, 4096, INT_MAX, INT_MIN };
    for (int code : codes)
    {
        SCOPED_TRACE(code);
        input->SetKeyState(code, true);
        EXPECT_FALSE(input->GetKey(code));
        EXPECT_FALSE(input->GetKeyDown(code));
        input->SetKeyState(code, false);
        EXPECT_FALSE(input->GetKeyUp(code));
    }
    EXPECT_FALSE(input->AnyKeyDown());
    // Catches a write that landed on a valid key instead. No EndFrame has run since the calls
    // above, so a stray press or release would still be readable.
    for (int code = 0; code < kKeyCount; ++code)
        ASSERT_FALSE(input->GetKey(code) || input->GetKeyUp(code)) << code;
}

TEST_F(InputManagerTest, HeldKeyRampsUpAndGravityBringsItBack)
{
    InputAxis& horizontal = Axis(0);
    // The expected value is built up alongside: sensitivity 3 at 0.02 seconds adds 0.06 a frame.
    // After 16 frames that is 0.96, and the 17th step, to 1.02, is clamped to 1, hence the 17
    // frames checked below.
    float expected = 0.0f;
    int frames = 0;
    // The limit of 100 frames keeps a value that never reaches 1 from looping forever.
    while (horizontal.m_Value < 1.0f && frames < 100)
    {
        AxisFrame(horizontal, { "right" });
        expected = std::min(expected + 3.0f * 0.02f, 1.0f);
        ++frames;
        ASSERT_NEAR(horizontal.m_Value, expected, 1e-5) << frames;
        // The raw value skips the ramp: it is full from the first frame and 0 in the first frame
        // without the key.
        EXPECT_EQ(horizontal.m_RawValue, 1.0f);
    }
    EXPECT_EQ(frames, 17);
    EXPECT_EQ(horizontal.m_Value, 1.0f);

    // Released: back towards 0 at 3 per second, never past it.
    for (int i = 0; i < 20; ++i)
    {
        // Gravity needs 17 frames for the way back as well, so the last three of the 20 check that
        // the value rests at 0.
        AxisFrame(horizontal, {});
        expected = std::max(expected - 3.0f * 0.02f, 0.0f);
        ASSERT_NEAR(horizontal.m_Value, expected, 1e-5) << i;
        EXPECT_EQ(horizontal.m_RawValue, 0.0f);
    }
    EXPECT_EQ(horizontal.m_Value, 0.0f);
}

TEST_F(InputManagerTest, ButtonAxisCases)
{
    struct Case
    {
        const char* name;
        bool snap;
        bool invert;
        // For an inverted axis this already has the inverted sign: from -0.06 the right key goes
        // on to -0.12. Taken as an uninverted value, -0.06 would be opposite to the key and snap
        // to 0.
        float start;   // the value as scripts see it
        std::initializer_list<const char*> held;
        float expectedValue;
        float expectedRaw;
    };
    // Sensitivity 3, gravity 3, dt 0.02 (steps of 0.06).
    const Case cases[] = {
        { "opposite direction snaps to 0", true, false, 0.5f, { "left" }, 0.0f, -1.0f },
        { "opposite direction snaps to 0 (mirror)", true, false, -0.5f, { "right" }, 0.0f, 1.0f },
        { "without snap sensitivity and gravity pull", false, false, 0.5f, { "left" }, 0.38f, -1.0f },
        { "without snap, crossing 0 stops the gravity pull", false, false, 0.03f, { "left" }, -0.03f, -1.0f },
        { "both directions keep the value", true, false, 0.4f, { "left", "right" }, 0.4f, 0.0f },
        { "alternative button", true, false, 0.0f, { "d" }, 0.06f, 1.0f },
        { "clamped at -1", true, false, -0.98f, { "a" }, -1.0f, -1.0f },
        { "gravity does not cross 0", true, false, -0.05f, {}, 0.0f, 0.0f },
        { "inverted axis moves the other way", true, true, 0.0f, { "right" }, -0.06f, -1.0f },
        { "inverted axis keeps ramping", true, true, -0.06f, { "right" }, -0.12f, -1.0f },
    };
    // Without snap, holding left at 0.5 moves the value by sensitivity and by gravity, 0.06 each,
    // to 0.38. From 0.03 the sensitivity step alone leads to -0.03, and past 0 gravity no longer
    // pulls. With snap the value stops at 0 for this frame and does not yet move on to -0.06.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy, so that the settings of one case do not carry over to the next; Update gets the
        // manager as an argument and works on an axis outside its list.
        InputAxis axis = Axis(0);
        axis.m_Snap = c.snap;
        axis.m_Invert = c.invert;
        axis.m_Value = c.start;
        AxisFrame(axis, c.held);
        EXPECT_NEAR(axis.m_Value, c.expectedValue, 1e-5);
        EXPECT_EQ(axis.m_RawValue, c.expectedRaw);
    }
}

TEST_F(InputManagerTest, JoystickAxisDeadZoneAndScaling)
{
    struct Case
    {
        float position;
        float sensitivity;
        float expected;
    };
    // Sensitivity comes first, then the dead zone is taken off and the rest stretched to the full
    // range: 0.2975 * 2 = 0.595, and (0.595 - 0.19) / (1 - 0.19) = 0.5. The other order would give
    // about 0.27. Position 0.5 at sensitivity 3 ends beyond 1 and is clamped.
    const Case cases[] = {
        { 0.1f, 1, 0.0f }, { -0.1f, 1, 0.0f }, { 0.595f, 1, 0.5f }, { -0.595f, 1, -0.5f }, { 1.0f, 1, 1.0f },
        { 0.19f, 1, 0.0f }, { 0.5f, 3, 1.0f }, { -0.5f, 3, -1.0f }, { 0.2975f, 2, 0.5f }, { 0.0f, 1, 0.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        InputAxis axis = Axis(9);   // "Horizontal", joystick axis 0, dead 0.19
        axis.m_Sensitivity = c.sensitivity;
        // Writing to list 0 directly works only because Update is called by itself; ProcessInput
        // would rebuild that list from the other joysticks.
        input->SetJoystickPosition(0, 0, c.position);
        axis.Update(*input, 0.02f);
        EXPECT_NEAR(axis.m_Value, c.expected, 1e-5);
        // The raw value is the stick position as it was set: 0.1 stays 0.1 although the dead zone
        // makes the value 0.
        EXPECT_EQ(axis.m_RawValue, c.position);
    }
}

TEST_F(InputManagerTest, ProcessInputMergesJoysticksAndUpdatesEveryAxis)
{
    // Makes the time step the same on each run, so that the ramp of the key axis can be checked as
    // a number.
    ManualClock clock;
    TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    // ProcessInput has no time step argument, so the time manager must be registered and updated
    // before it is called.
    SetGameManager(kTimeManagerSlot, time);
    time->Update();
    time->Update();   // delta 0.02

    // List 0 takes, for each axis, the position farthest from 0 and keeps its sign: on axis 0,
    // -0.595 wins over 0.3.
    input->SetJoystickPosition(1, 0, 0.3f);
    input->SetJoystickPosition(2, 0, -0.595f);
    input->SetJoystickPosition(3, 1, 0.595f);
    input->SetJoystickPosition(0, 5, 0.9f);   // list 0 is rebuilt, not kept
    input->SetMouseDelta(10.0f, -4.0f, 2.0f);
    input->SetKeyState(StringToKey("up"), true);
    input->ProcessInput();

    EXPECT_EQ(input->GetJoystickPosition(0, 0), -0.595f);
    EXPECT_EQ(input->GetJoystickPosition(0, 1), 0.595f);
    EXPECT_EQ(input->GetJoystickPosition(0, 5), 0.0f);
    // (0.595 - 0.19) / 0.81 = 0.5 for both sticks; the second is pushed the positive way and comes
    // out negative because its axis is inverted. The mouse axes are the delta times the
    // sensitivity, 10 * 0.1 = 1, with no time step in it.
    EXPECT_NEAR(Axis(9).m_Value, -0.5f, 1e-5);    // joystick "Horizontal"
    EXPECT_NEAR(Axis(10).m_Value, -0.5f, 1e-5);   // joystick "Vertical", inverted
    EXPECT_NEAR(Axis(6).m_Value, 1.0f, 1e-6);     // "Mouse X"
    EXPECT_NEAR(Axis(7).m_Value, -0.4f, 1e-6);    // "Mouse Y"
    EXPECT_NEAR(Axis(8).m_Value, 0.2f, 1e-6);     // "Mouse ScrollWheel"
    EXPECT_NEAR(Axis(1).m_Value, 0.06f, 1e-6);    // "Vertical" keys at the time manager's delta

    // Outside the lists reads 0 and writes nothing.
    EXPECT_EQ(input->GetJoystickPosition(kJoystickCount, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(-1, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, kJoystickAxisCount), 0.0f);
    input->SetJoystickPosition(1, kJoystickAxisCount, 1.0f);
    input->SetJoystickPosition(kJoystickCount, 0, 1.0f);

    // EndFrame drops the mouse delta, which belongs to one frame. Axis values, held keys and stick
    // positions outlast it and need ResetInputState.
    input->EndFrame();
    EXPECT_EQ(input->GetMouseDelta()[0], 0.0f);
    input->ResetInputState();
    EXPECT_EQ(Axis(9).m_Value, 0.0f);
    EXPECT_EQ(Axis(1).m_Value, 0.0f);
    EXPECT_FALSE(input->GetKey(StringToKey("up")));
    EXPECT_EQ(input->GetJoystickPosition(2, 0), 0.0f);
    DeleteObjectWithLabel(time);
}

TEST_F(InputManagerTest, AxesRoundTripThroughKeyNames)
{
    input->GetAxes().clear();
    InputAxis axis("Steer");
    axis.m_DescriptiveName = "Right";
    axis.m_DescriptiveNegativeName = "Left";
    axis.m_PositiveButton = StringToKey("right");
    axis.m_NegativeButton = 37;                 // has no name: saved empty, loaded as 0
    axis.m_AltPositiveButton = StringToKey("joystick 2 button 5");
    axis.m_AltNegativeButton = 0;
    axis.m_Gravity = 2.5f;
    axis.m_Dead = 0.25f;
    axis.m_Sensitivity = 4.0f;
    axis.m_Snap = true;
    axis.m_Invert = false;
    axis.m_Type = 0;
    axis.m_Axis = 3;
    axis.m_JoyNum = 2;
    input->GetAxes().push_back(axis);

    dynamic_array<uint8_t> data;
    WriteObjectToVector(*input, data, 0);
    // The leading 1 is the number of axes. Each negative button is written before its positive
    // one, so the first empty string is the nameless key 37 and the second the unset alternative
    // button. Pad follows the two one-byte flags, ahead of the integers.
    TransferTest::StreamBuilder expected;
    expected.I32(1).Str("Steer").Str("Right").Str("Left").Str("").Str("right").Str("").Str("joystick 2 button 5");
    expected.F32(2.5f).F32(0.25f).F32(4.0f).U8(1).U8(0).Pad().I32(0).I32(3).I32(2);
    EXPECT_TRUE(TransferTest::SameBytes(expected.Get(), TransferTest::ToBytes(data)));

    InputManager* loaded = NewInputManager();
    ReadObjectFromVector(*loaded, data, 0);
    ASSERT_EQ(loaded->GetAxes().size(), 1u);
    const InputAxis& read = loaded->GetAxes()[0];
    EXPECT_EQ(read.m_Name, "Steer");
    EXPECT_EQ(read.m_DescriptiveName, "Right");
    EXPECT_EQ(read.m_DescriptiveNegativeName, "Left");
    EXPECT_EQ(read.m_PositiveButton, axis.m_PositiveButton);
    EXPECT_EQ(read.m_NegativeButton, 0);
    EXPECT_EQ(read.m_AltPositiveButton, axis.m_AltPositiveButton);
    EXPECT_EQ(read.m_AltNegativeButton, 0);
    EXPECT_EQ(read.m_Gravity, 2.5f);
    EXPECT_EQ(read.m_Dead, 0.25f);
    EXPECT_EQ(read.m_Sensitivity, 4.0f);
    EXPECT_TRUE(read.m_Snap);
    EXPECT_FALSE(read.m_Invert);
    EXPECT_EQ(read.m_Axis, 3);
    EXPECT_EQ(read.m_JoyNum, 2);
    DeleteObjectWithLabel(loaded);
}

TEST_F(InputManagerTest, UnknownKeyNameLoadsAsNoKeyAndNeverReacts)
{
    dynamic_array<uint8_t> data;
    TransferTest::StreamBuilder stream;
    // "trigger" is no key's name and stands in the place of the positive button, after the empty
    // negative one.
    stream.I32(1).Str("Fire").Str("").Str("").Str("").Str("trigger").Str("").Str("");
    stream.F32(1000).F32(0.001f).F32(1000).U8(0).U8(0).Pad().I32(0).I32(0).I32(0);
    ReadObjectFromVector(*input, TransferTest::ToArray(stream.Get()), 0);
    ASSERT_EQ(input->GetAxes().size(), 1u);
    EXPECT_EQ(input->GetAxes()[0].m_PositiveButton, 0);
    // Holds each key except 0. An axis whose buttons are all 0 must take that as having no button,
    // so its value stays 0 whatever is pressed.
    for (int code = 1; code < kKeyCount; ++code)
        input->SetKeyState(code, true);
    input->ProcessInput();
    EXPECT_EQ(input->GetAxes()[0].m_Value, 0.0f);
}

// The type tree describes the saved layout, so a change to a name, a type, the order or the
// version checked here is a change to the format of saved axes.
TEST_F(InputManagerTest, TypeTreeOfTheAxes)
{
    TypeTree tree;
    GenerateTypeTree(*input, tree, 0);
    EXPECT_EQ(tree.m_Type, "InputManager");
    const TypeTree* axes = FindTypeTreeNodeByPath(tree, "m_Axes");
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->m_Type, "vector");
    const TypeTree* element = FindTypeTreeNodeByPath(tree, "m_Axes.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "InputAxis");
    EXPECT_EQ(element->m_Version, 3);
    // In the order they are written. The saved names differ from the members: m_PositiveButton is
    // saved as positiveButton, and only m_Name keeps its prefix. The buttons are strings because
    // keys are saved by name.
    const char* const fields[][2] = {
        { "m_Name", "string" }, { "descriptiveName", "string" }, { "descriptiveNegativeName", "string" },
        { "negativeButton", "string" }, { "positiveButton", "string" }, { "altNegativeButton", "string" },
        { "altPositiveButton", "string" }, { "gravity", "float" }, { "dead", "float" }, { "sensitivity", "float" },
        { "snap", "bool" }, { "invert", "bool" }, { "type", "int" }, { "axis", "int" }, { "joyNum", "int" },
    };
    // Stops the test on a wrong count, so that the loop cannot read past the end of fields.
    ASSERT_EQ(element->m_Children.size(), 15u);
    int index = 0;
    for (const TypeTree& child : element->m_Children)
    {
        SCOPED_TRACE(fields[index][0]);
        EXPECT_EQ(child.m_Name, fields[index][0]);
        EXPECT_EQ(child.m_Type, fields[index][1]);
        ++index;
    }
}
