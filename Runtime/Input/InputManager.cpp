/*
 * Turns raw key, mouse and joystick state into axis values, one frame at a time. Setters such as
 * SetKeyState record state as it arrives; ProcessInput then merges the joysticks into list 0 and
 * lets each InputAxis read the manager and advance its value; EndFrame drops what belongs to the
 * finished frame. Running EndFrame before ProcessInput would lose short key taps and mouse
 * movement. A static table maps key codes to names and back. Both the default axes and the
 * serialized buttons go through it, so renaming a key also changes how stored axes are read.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <cmath>
#include <cstdio>
#include <map>

// ---- Key code table -------------------------------------------------------------------------

namespace
{
    struct KeyTable
    {
        std::string names[kKeyCount];     // empty: the code has no name
        std::map<std::string, int> codes; // name -> code
    };

    void Name(KeyTable& table, int code, const char* name) { table.names[code] = name; }

    // The ranges lie side by side: keypad 256-272, navigation 273-281, function keys 282-296,
    // modifiers 300-322, mouse 323-329, joysticks 330-569. The last joystick code, 330 + 20 * 11 +
    // 19 = 569, is also the last index of names, so more joysticks or buttons need a larger
    // kKeyCount.
    KeyTable BuildKeyTable()
    {
        KeyTable table;
        Name(table, 8, "backspace");
        Name(table, 9, "tab");
        Name(table, 12, "clear");
        Name(table, 13, "return");
        Name(table, 19, "pause");
        Name(table, 27, "escape");
        Name(table, 32, "space");
        // The printable characters name themselves; '%' has no name.
        for (int code = 33; code <= 64; ++code)
            if (code != 37)
                table.names[code] = std::string(1, static_cast<char>(code));
        for (int code = 91; code <= 96; ++code)
            table.names[code] = std::string(1, static_cast<char>(code));
        // Upper-case letters, codes 65-90, get no name, so looking up "A" gives 0.
        for (int code = 'a'; code <= 'z'; ++code)
            table.names[code] = std::string(1, static_cast<char>(code));
        Name(table, 127, "delete");

        char buffer[64];
        for (int code = 160; code <= 255; ++code)
        {
            std::snprintf(buffer, sizeof(buffer), "world %d", code - 160);
            table.names[code] = buffer;
        }

        static const char* const kKeypad[] = { "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]",
                                               "[9]", "[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals" };
        // The loop counts here and below are written out by hand. A name added to one of these
        // arrays needs its count raised too, and must not run into the range that follows.
        for (int i = 0; i < 17; ++i)
            Name(table, 256 + i, kKeypad[i]);

        static const char* const kNavigation[] = { "up", "down", "right", "left", "insert", "home", "end",
                                                   "page up", "page down" };
        for (int i = 0; i < 9; ++i)
            Name(table, 273 + i, kNavigation[i]);

        for (int i = 0; i < 15; ++i)
        {
            std::snprintf(buffer, sizeof(buffer), "f%d", i + 1);
            table.names[282 + i] = buffer;
        }

        static const char* const kModifiers[] = {
            "numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl", "left ctrl",
            "right alt", "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr", "compose",
            "help", "print screen", "sys req", "break", "menu", "power", "euro", "undo" };
        for (int i = 0; i < 23; ++i)
            Name(table, 300 + i, kModifiers[i]);

        for (int button = 0; button < 7; ++button)
        {
            std::snprintf(buffer, sizeof(buffer), "mouse %d", button);
            table.names[kMouseButtonKeyCode + button] = buffer;
        }

        for (int joystick = 0; joystick < kJoystickCount; ++joystick)
            for (int button = 0; button < kJoystickButtonCount; ++button)
            {
                if (joystick == 0)
                    std::snprintf(buffer, sizeof(buffer), "joystick button %d", button);
                else
                    std::snprintf(buffer, sizeof(buffer), "joystick %d button %d", joystick, button);
                // Button 3 of joystick 2 lands at 330 + 20 * 2 + 3 = 373.
                table.names[kJoystickButtonKeyCode + kJoystickButtonCount * joystick + button] = buffer;
            }

        // The reverse map is built last so that it covers the names set above. Unnamed codes are
        // skipped, which keeps the empty string out of the map.
        for (int code = 0; code < kKeyCount; ++code)
            if (!table.names[code].empty())
                table.codes[table.names[code]] = code;
        return table;
    }

    // Built on first use, once per process.
    const KeyTable& GetKeyTable()
    {
        static const KeyTable table = BuildKeyTable();
        return table;
    }

    bool IsValidKey(int key) { return key >= 0 && key < kKeyCount; }
}

std::string KeyToString(int key)
{
    if (!IsValidKey(key))
        return std::string();
    return GetKeyTable().names[key];
}

int StringToKey(const std::string& name)
{
    // The match is exact, including case and spaces. Code 0 has no name in the table, so a result
    // of 0 can only mean that the name was not found.
    const KeyTable& table = GetKeyTable();
    auto found = table.codes.find(name);
    return found != table.codes.end() ? found->second : 0;
}

// ---- InputAxis ------------------------------------------------------------------------------

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // Undoes the inversion left by the previous update, so that the stepping below works in the
    // direction of the buttons. Without it, a held key on an inverted axis would work against its
    // own earlier result.
    if (m_Invert)
        m_Value = -m_Value;

    if (m_Type == kJoystickAxis)
    {
        m_RawValue = input.GetJoystickPosition(m_JoyNum, m_Axis);
        // Sensitivity applies before the dead zone. What lies outside the dead zone is stretched
        // back to the full range, so the value leaves 0 without a jump: with sensitivity 1 and
        // m_Dead 0.19, a position of 0.1 gives 0 and 0.595 gives 0.405 / 0.81 = 0.5.
        const float v = m_RawValue * m_Sensitivity;
        if (v > 1.0f)
            m_Value = 1.0f;
        else if (v < -1.0f)
            m_Value = -1.0f;
        else if (v > -m_Dead && v < m_Dead)
            m_Value = 0.0f;
        else if (v > 0.0f)
            m_Value = (v - m_Dead) / (1.0f - m_Dead);
        else
            m_Value = -((-v - m_Dead) / (1.0f - m_Dead));
    }
    else if (m_Type == kMouseMovement)
    {
        const float* delta = input.GetMouseDelta();
        m_RawValue = m_Axis == 0 ? delta[0] : (m_Axis == 1 ? delta[1] : delta[2]);
        // Neither clamped nor scaled by deltaTime, because the delta is already one frame's
        // movement: 25 units at sensitivity 0.1 give 2.5.
        m_Value = m_RawValue * m_Sensitivity;
    }
    else
    {
        // Any type other than the two above is handled as keys. The smoothed value ramps over
        // time, while the raw value is -1, 0 or 1 at once.
        const bool positive = input.GetKey(m_PositiveButton) || input.GetKey(m_AltPositiveButton);
        const bool negative = input.GetKey(m_NegativeButton) || input.GetKey(m_AltNegativeButton);
        m_RawValue = 0.0f;
        if (positive && negative)
        {
            // Both directions: the value stays where it is.
        }
        else if (positive)
        {
            // With snap, the update that reverses direction only goes to 0, and the climb starts
            // with the next one. Without snap, the value climbs by sensitivity and, if still below
            // 0, by gravity as well: from -0.5 with both at 3 and deltaTime 0.1 it goes to -0.2
            // and then to 0.1.
            if (m_Snap && m_Value < 0.0f)
                m_Value = 0.0f;
            else
            {
                m_Value += m_Sensitivity * deltaTime;
                if (m_Value < 0.0f)
                    m_Value += m_Gravity * deltaTime;
            }
            m_Value = std::min(m_Value, 1.0f);
            m_RawValue = 1.0f;
        }
        else if (negative)
        {
            // Mirror image of the positive branch, with the limit at -1.
            if (m_Snap && m_Value > 0.0f)
                m_Value = 0.0f;
            else
            {
                m_Value -= m_Sensitivity * deltaTime;
                if (m_Value > 0.0f)
                    m_Value -= m_Gravity * deltaTime;
            }
            m_Value = std::max(m_Value, -1.0f);
            m_RawValue = -1.0f;
        }
        else if (m_Gravity != 0.0f)
        {
            // No direction is held, so the value falls back and stops at 0 instead of
            // overshooting. With m_Gravity 0 this branch is skipped and the value stays where the
            // keys left it.
            const float step = m_Gravity * deltaTime;
            if (m_Value > 0.0f)
                m_Value = std::max(m_Value - step, 0.0f);
            else if (m_Value < 0.0f)
                m_Value = std::min(m_Value + step, 0.0f);
        }
    }

    if (m_Invert)
    {
        // Readers see the inverted values. The next update turns m_Value back before using it;
        // m_RawValue is computed afresh and needs no such step.
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

namespace
{
    // A button field: stored as the key's name, held in memory as its code.
    template<class TransferFunction>
    void TransferKeyName(TransferFunction& transfer, int32_t& key, const char* name)
    {
        // Storing names keeps the data independent of the numeric codes. A stored name that the
        // table lacks reads back as 0, the same as no key.
        std::string keyName;
        if constexpr (TransferFunction::kIsWriting)
            keyName = KeyToString(key);
        transfer.Transfer(keyName, name);
        if constexpr (TransferFunction::kIsReading)
            key = StringToKey(keyName);
    }
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    // m_Value and m_RawValue are left out because Update produces them while running. The strings
    // below are the stored field names and differ from the member names in most cases.
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_DescriptiveName, "descriptiveName");
    transfer.Transfer(m_DescriptiveNegativeName, "descriptiveNegativeName");
    TransferKeyName(transfer, m_NegativeButton, "negativeButton");
    TransferKeyName(transfer, m_PositiveButton, "positiveButton");
    TransferKeyName(transfer, m_AltNegativeButton, "altNegativeButton");
    TransferKeyName(transfer, m_AltPositiveButton, "altPositiveButton");
    transfer.Transfer(m_Gravity, "gravity");
    transfer.Transfer(m_Dead, "dead");
    transfer.Transfer(m_Sensitivity, "sensitivity");
    transfer.Transfer(m_Snap, "snap");
    transfer.Transfer(m_Invert, "invert");
    transfer.Align();
    transfer.Transfer(m_Type, "type");
    transfer.Transfer(m_Axis, "axis");
    transfer.Transfer(m_JoyNum, "joyNum");
}

// ---- InputManager ---------------------------------------------------------------------------

bool InputManager::KeyBits::Test(int key) const
{
    if (!IsValidKey(key))
        return false;
    // The upper part of the key picks the word and the low five bits pick the bit: mouse button 0,
    // code 323, is bit 3 of word 10.
    return (m_Words[key >> 5] >> (key & 31)) & 1u;
}

void InputManager::KeyBits::Set(int key, bool value)
{
    if (!IsValidKey(key))
        return;
    const uint32_t mask = 1u << (key & 31);
    if (value)
        m_Words[key >> 5] |= mask;
    else
        m_Words[key >> 5] &= ~mask;
}

bool InputManager::KeyBits::Any() const
{
    // Whole words can be tested because Set refuses codes from kKeyCount up, which leaves the six
    // spare bits of the last word at 0.
    for (uint32_t word : m_Words)
        if (word != 0)
            return true;
    return false;
}

void InputManager::KeyBits::Clear()
{
    for (uint32_t& word : m_Words)
        word = 0;
}

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    // Builds the name table now, ahead of the lookups in MakeDefaultInputs.
    GetKeyTable();
    MakeDefaultInputs();
    m_MouseDelta[0] = m_MouseDelta[1] = m_MouseDelta[2] = 0.0f;
    m_MousePosition[0] = m_MousePosition[1] = 0.0f;
    m_CompositionCursorPos[0] = m_CompositionCursorPos[1] = 0;
    m_ShouldQuit = false;
    m_TextFieldInput = false;
    // These sizes are the axis range that GetJoystickPosition and SetJoystickPosition check
    // against.
    for (std::vector<float>& joystick : m_JoystickPos)
        joystick.assign(kJoystickAxisCount, 0.0f);
}

InputManager::~InputManager() = default;

void InputManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    ResetInputState();
}

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    // MakeDefaultInputs only appends, so without this the defaults would be added to the axes
    // already there.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultInputs();
}

void InputManager::SetKeyState(int key, bool down)
{
    // Codes from outside are checked here once; KeyBits refuses them too.
    if (!IsValidKey(key))
        return;
    if (down)
    {
        // Tested before the held bit is set below; the other way round no press would ever be
        // recorded. Repeated down calls for a held key add no new press.
        if (!m_CurrentKeyState.Test(key))
            m_ThisFrameKeyDown.Set(key, true);
        m_CurrentKeyState.Set(key, true);
    }
    else
    {
        // The pressed bit is left alone, so a key that goes down and up within one frame has both
        // its pressed and released bits set until EndFrame.
        if (m_CurrentKeyState.Test(key))
            m_ThisFrameKeyUp.Set(key, true);
        m_CurrentKeyState.Set(key, false);
    }
}

bool InputManager::GetKey(int key) const
{
    // The second test lets a key tapped within a single frame still count as held for that frame,
    // so key axes do not miss it.
    return m_CurrentKeyState.Test(key) || m_ThisFrameKeyDown.Test(key);
}

bool InputManager::GetKeyDown(int key) const
{
    return m_ThisFrameKeyDown.Test(key);
}

bool InputManager::GetKeyUp(int key) const
{
    return m_ThisFrameKeyUp.Test(key);
}

bool InputManager::AnyKeyDown() const
{
    return m_ThisFrameKeyDown.Any();
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    if (joystick < 0 || joystick >= kJoystickCount)
        return 0.0f;
    const std::vector<float>& values = m_JoystickPos[joystick];
    if (axis < 0 || axis >= static_cast<int>(values.size()))
        return 0.0f;
    return values[axis];
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= kJoystickCount)
        return;
    std::vector<float>& values = m_JoystickPos[joystick];
    if (axis < 0 || axis >= static_cast<int>(values.size()))
        return;
    values[axis] = value;
}

void InputManager::SetMouseDelta(float x, float y, float wheel)
{
    m_MouseDelta[0] = x;
    m_MouseDelta[1] = y;
    m_MouseDelta[2] = wheel;
}

void InputManager::SetMousePosition(float x, float y)
{
    m_MousePosition[0] = x;
    m_MousePosition[1] = y;
}

void InputManager::ProcessInput()
{
    // List 0 is rebuilt on each call, so values written to it through SetJoystickPosition do not
    // last. This has to come before the axis updates, because axes with m_JoyNum 0 read it.
    std::vector<float>& combined = m_JoystickPos[0];
    for (float& value : combined)
        value = 0.0f;
    for (int joystick = 1; joystick < kJoystickCount; ++joystick)
    {
        const std::vector<float>& values = m_JoystickPos[joystick];
        const size_t count = std::min(values.size(), combined.size());
        // Compares magnitudes but keeps the sign: -0.8 and 0.5 combine to -0.8. On a tie the lower
        // joystick number wins.
        for (size_t axis = 0; axis < count; ++axis)
            if (std::fabs(values[axis]) > std::fabs(combined[axis]))
                combined[axis] = values[axis];
    }

    const TimeManager* time = GetTimeManagerPtr();
    // With no time manager the key axes stop ramping, while mouse and joystick axes still update,
    // as they do not use the time.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::EndFrame()
{
    // Held keys, joystick positions and the mouse position are kept, since they describe a state
    // that lasts beyond the frame.
    m_ThisFrameKeyDown.Clear();
    m_ThisFrameKeyUp.Clear();
    m_MouseDelta[0] = m_MouseDelta[1] = m_MouseDelta[2] = 0.0f;
    m_InputString.clear();
}

void InputManager::ResetInputState()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.m_Value = 0.0f;
        axis.m_RawValue = 0.0f;
    }
    // The bits are cleared directly instead of through SetKeyState, so keys held until now are not
    // reported as released.
    m_CurrentKeyState.Clear();
    m_ThisFrameKeyDown.Clear();
    m_ThisFrameKeyUp.Clear();
    for (std::vector<float>& joystick : m_JoystickPos)
        for (float& value : joystick)
            value = 0.0f;
    m_MouseDelta[0] = m_MouseDelta[1] = m_MouseDelta[2] = 0.0f;
}

namespace
{
    // The rows below are initialized by position, so the order of these fields must match them. A
    // name may occur in several rows, for instance "Horizontal" once for keys and once for a
    // joystick. Sensitivity and gravity of 1000 cross the range from 0 to 1 in a millisecond,
    // which makes those buttons act as on/off switches.
    struct DefaultAxis
    {
        const char* name;
        int type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity;
        float dead;
        float sensitivity;
        bool snap;
        bool invert;
        int axis;
    };

    // nullptr: no key (code 0).
    const DefaultAxis kDefaultAxes[] = {
        { "Horizontal", 0, "right", "left", "d", "a", 3.0f, 0.001f, 3.0f, true, false, 0 },
        { "Vertical", 0, "up", "down", "w", "s", 3.0f, 0.001f, 3.0f, true, false, 0 },
        { "Fire1", 0, "left ctrl", nullptr, "mouse 0", nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0 },
        { "Fire2", 0, "left alt", nullptr, "mouse 1", nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0 },
        { "Fire3", 0, "left cmd", nullptr, "mouse 2", nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0 },
        { "Jump", 0, "space", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0 },
        { "Mouse X", 1, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f, 0.1f, false, false, 0 },
        { "Mouse Y", 1, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f, 0.1f, false, false, 1 },
        { "Mouse ScrollWheel", 1, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f, 0.1f, false, false, 2 },
        { "Horizontal", 2, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.19f, 1.0f, false, false, 0 },
        { "Vertical", 2, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.19f, 1.0f, false, true, 1 },
        { "Fire1", 0, "joystick button 0", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0 },
        { "Fire2", 0, "joystick button 1", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0 },
        { "Fire3", 0, "joystick button 2", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0 },
        { "Jump", 0, "joystick button 3", nullptr, nullptr, nullptr, 1000.0f, 0.001f, 1000.0f, false, false, 0 },
    };

    // Building a std::string from a null pointer is undefined, hence the check before the lookup.
    int KeyOrNone(const char* name) { return name != nullptr ? StringToKey(name) : 0; }
}

void InputManager::MakeDefaultInputs()
{
    for (const DefaultAxis& row : kDefaultAxes)
    {
        // Settings that the table lacks keep the defaults of InputAxis. Among them is m_JoyNum 0,
        // so the joystick rows follow the combined list.
        InputAxis axis(row.name);
        axis.m_Type = row.type;
        axis.m_PositiveButton = KeyOrNone(row.positive);
        axis.m_NegativeButton = KeyOrNone(row.negative);
        axis.m_AltPositiveButton = KeyOrNone(row.altPositive);
        axis.m_AltNegativeButton = KeyOrNone(row.altNegative);
        axis.m_Gravity = row.gravity;
        axis.m_Dead = row.dead;
        axis.m_Sensitivity = row.sensitivity;
        axis.m_Snap = row.snap;
        axis.m_Invert = row.invert;
        axis.m_Axis = row.axis;
        m_Axes.push_back(axis);
    }
}

void InputManager::RegisterClass()
{
    // The base class is registered first if it has no class info yet, because the registration
    // below names it as the base.
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "InputManager", sizeof(InputManager),
                              &ProduceObject<InputManager>, false);
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // Only the axes are stored here; key, mouse and joystick state belongs to the running session.
    transfer.Transfer(m_Axes, "m_Axes");
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager& GetInputManager()
{
    // The cast is unchecked, so this slot must hold nothing but an InputManager.
    return static_cast<InputManager&>(GetGameManager(kInputManagerSlot));
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(FindGameManager(kInputManagerSlot));
}
