// Internal calls of MirelEngine.Input: touches, mouse buttons and text composition.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/object.h>

#include <cmath>
#include <cstdint>

namespace
{
// A pixel coordinate from a script as an int32: NaN gives 0, values beyond the range the nearest
// end (a plain conversion of such values is undefined).
int32_t PixelCoordinate(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(INT32_MIN))
        return INT32_MIN;
    if (value >= static_cast<float>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Key code of a mouse button; -1 for a button outside the key table (reads as not pressed).
int MouseButtonKey(int button)
{
    return button >= 0 && button < kKeyCount - kMouseButtonKeyCode ? kMouseButtonKeyCode + button : -1;
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(PixelCoordinate(value->x), PixelCoordinate(value->y));
}

MonoString* Input_Get_Custom_PropCompositionString()
{
    const InputManager* input = GetInputManagerPtr();
    return ScriptingStringNewFromStdString(input != nullptr ? input->GetCompositionString() : std::string());
}

int Input_Get_Custom_PropDeviceOrientation()
{
    return iPhoneInput::GetDeviceOrientation();
}

int Input_Get_Custom_PropTouchCount()
{
    return iPhoneInput::GetTouchCount();
}

// A record of more than 16 bytes comes back through a pointer to the caller's record, passed
// before the arguments.
void Input_CUSTOM_GetTouch(Touch* result, int index)
{
    Touch touch {};
    *result = touch;
    if (index < 0 || index >= iPhoneInput::GetTouchCount())
        RaiseMirelExceptionFormat("Index out of bounds.");
    if (!iPhoneInput::GetTouch(index, touch))
        RaiseMirelExceptionFormat("Internal error.");
    *result = touch;
}

MonoBoolean Input_Get_Custom_PropAnyKeyDown()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->AnyKeyDown();
}

// A record of three floats comes back in registers, as the runtime calls it.
Vector3f Input_Get_Custom_PropMousePosition()
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(input->GetMousePosition()[0], input->GetMousePosition()[1], 0.0f);
}

MonoBoolean Input_CUSTOM_GetMouseButtonUp(int button)
{
    const InputManager* input = GetInputManagerPtr();
    const int key = MouseButtonKey(button);
    return input != nullptr && key >= 0 && input->GetKeyUp(key);
}

MonoBoolean Input_CUSTOM_GetMouseButtonDown(int button)
{
    const InputManager* input = GetInputManagerPtr();
    const int key = MouseButtonKey(button);
    return input != nullptr && key >= 0 && input->GetKeyDown(key);
}

// Held, or pressed this frame.
MonoBoolean Input_CUSTOM_GetMouseButton(int button)
{
    const InputManager* input = GetInputManagerPtr();
    const int key = MouseButtonKey(button);
    return input != nullptr && key >= 0 && input->GetKey(key);
}
}

MIREL_INTERNAL_CALL(Input, INTERNAL_set_compositionCursorPos, Input_CUSTOM_INTERNAL_set_compositionCursorPos)
MIREL_INTERNAL_CALL(Input, get_compositionString, Input_Get_Custom_PropCompositionString)
MIREL_INTERNAL_CALL(Input, get_deviceOrientation, Input_Get_Custom_PropDeviceOrientation)
MIREL_INTERNAL_CALL(Input, get_touchCount, Input_Get_Custom_PropTouchCount)
MIREL_INTERNAL_CALL(Input, GetTouch, Input_CUSTOM_GetTouch)
MIREL_INTERNAL_CALL(Input, get_anyKeyDown, Input_Get_Custom_PropAnyKeyDown)
MIREL_INTERNAL_CALL(Input, get_mousePosition, Input_Get_Custom_PropMousePosition)
MIREL_INTERNAL_CALL(Input, GetMouseButtonUp, Input_CUSTOM_GetMouseButtonUp)
MIREL_INTERNAL_CALL(Input, GetMouseButtonDown, Input_CUSTOM_GetMouseButtonDown)
MIREL_INTERNAL_CALL(Input, GetMouseButton, Input_CUSTOM_GetMouseButton)
