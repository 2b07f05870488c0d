#pragma once
// InputManager: the device-independent input state (keys and mouse buttons held, pressed and
// released this frame; mouse position and movement; twelve joystick lists; text typed this
// frame) and the named virtual axes that turn keys, mouse movement or joystick axes into
// smoothed values between -1 and 1. The platform layer writes the raw state, the player loop
// runs ProcessInput once per frame and EndFrame at its end. Main thread only.
//
// Key codes are below kKeyCount; mouse button b is key code 323 + b, joystick j's button b is
// 330 + 20 * j + b (j = 0: any joystick). Codes outside [0, kKeyCount) read as not pressed and
// are never stored.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <string>
#include <vector>

class InputManager;

enum
{
    kKeyCount = 570,
    kMouseButtonKeyCode = 323,        // mouse button 0
    kJoystickButtonKeyCode = 330,     // button 0 of any joystick
    kJoystickCount = 12,              // list 0 combines all joysticks; 1-11 the joysticks
    kJoystickAxisCount = 20,
    kJoystickButtonCount = 20,
};

// The code's name; empty when the code has none (also for codes outside the table).
std::string KeyToString(int key);
// The code of a key name; 0 when the name is not in the table.
int StringToKey(const std::string& name);

class InputAxis
{
public:
    enum Type
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() = default;
    explicit InputAxis(const std::string& name) : m_Name(name) {}
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;
    virtual ~InputAxis() = default;

    // Advances value and raw value by deltaTime seconds from input's current state.
    virtual void Update(const InputManager& input, float deltaTime);

    // Buttons are stored by key name: codes become names on write and names codes on read.
    DECLARE_SERIALIZE_NO_PPTR(InputAxis)

    std::string m_Name;
    std::string m_DescriptiveName;
    std::string m_DescriptiveNegativeName;
    int32_t m_PositiveButton = 0;
    int32_t m_NegativeButton = 0;
    int32_t m_AltPositiveButton = 0;
    int32_t m_AltNegativeButton = 0;
    int32_t m_JoyNum = 0;          // 0 any joystick, 1-11 a particular one
    int32_t m_Type = kKeyOrButton;
    float m_Value = 0.0f;          // smoothed; stored inverted between updates when m_Invert
    float m_RawValue = 0.0f;
    int32_t m_Axis = 0;            // mouse: 0 x, 1 y, other wheel; joystick: axis index
    float m_Gravity = 0.0f;        // units per second back to 0
    float m_Dead = 0.001f;         // dead zone of joystick axes
    float m_Sensitivity = 0.1f;    // keys: units per second towards +-1; mouse, joystick: factor
    bool m_Snap = false;           // jump to 0 when the opposite direction is pressed
    bool m_Invert = false;
};

class InputManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(InputManager);

    InputManager(MemLabelId label, ObjectCreationMode mode);
    ~InputManager() override;

    // ResetInputState.
    void CheckConsistency() override;
    // The fifteen default axes instead of the current ones; the composition string emptied.
    void Reset() override;
    int GetClassID() const override { return kClassID; }

    // "m_Axes".
    DECLARE_OBJECT_SERIALIZE()

    // Key state from the platform layer. Down: marks the key pressed this frame unless it was
    // held, then held. Up: marks it released this frame when it was held, then not held.
    void SetKeyState(int key, bool down);
    // Held or pressed this frame.
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    bool AnyKeyDown() const;

    // 0 when either index is outside the lists.
    float GetJoystickPosition(int joystick, int axis) const;
    // Ignored when either index is outside the lists.
    void SetJoystickPosition(int joystick, int axis, float value);

    // Mouse movement of this frame (x, y, wheel) and position in screen pixels.
    const float* GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(float x, float y, float wheel);
    const float* GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(float x, float y);

    // Characters typed during this frame.
    const std::string& GetInputString() const { return m_InputString; }
    void AppendInputString(const std::string& text) { m_InputString += text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    void GetCompositionCursorPos(int32_t& x, int32_t& y) const { x = m_CompositionCursorPos[0]; y = m_CompositionCursorPos[1]; }
    void SetCompositionCursorPos(int32_t x, int32_t y) { m_CompositionCursorPos[0] = x; m_CompositionCursorPos[1] = y; }

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    bool ShouldQuit() const { return m_ShouldQuit; }
    void QuitApplication() { m_ShouldQuit = true; }
    void CancelQuitApplication() { m_ShouldQuit = false; }

    // Player-loop step: joystick list 0 takes each axis's strongest deflection of any joystick,
    // then every axis updates with the time manager's active delta time.
    void ProcessInput();
    // Clears the per-frame key bits, the mouse delta and the input string.
    void EndFrame();
    // Zeroes every axis value, key bit, joystick value and the mouse delta.
    void ResetInputState();
    // Appends the fifteen default axes.
    void MakeDefaultInputs();

    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    static void RegisterClass();

private:
    // kKeyCount bits.
    class KeyBits
    {
    public:
        bool Test(int key) const;
        void Set(int key, bool value);
        bool Any() const;
        void Clear();

    private:
        static constexpr int kWordCount = (kKeyCount + 31) / 32;
        uint32_t m_Words[kWordCount] = {};
    };

    std::vector<InputAxis> m_Axes;
    KeyBits m_CurrentKeyState;
    KeyBits m_ThisFrameKeyDown;
    KeyBits m_ThisFrameKeyUp;
    float m_MouseDelta[3];
    float m_MousePosition[2];
    std::vector<float> m_JoystickPos[kJoystickCount];
    std::string m_InputString;
    std::string m_CompositionString;
    int32_t m_CompositionCursorPos[2];
    bool m_TextFieldInput;
    bool m_ShouldQuit;
};

// The input manager of the manager table; the caller knows it exists.
InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
