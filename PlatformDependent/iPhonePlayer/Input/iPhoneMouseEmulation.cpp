/*
 * Turns the touch slots into mouse state and GUI mouse events. EmulateMouseFromTouches writes
 * buttons and pointer to the input manager, and QueueEmulatedGUIEvents then reads them back from
 * there, so the writing has to come first. The statics carry the pointer, finger count and button
 * states from one call to the next; movement, releases and button changes are worked out against
 * them.
 */
#include "PlatformDependent/iPhonePlayer/Input/iPhoneMouseEmulation.h"

#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <cfloat>

namespace
{
// Kept between input frames (main thread).
float s_LastPosition[2] = {0.0f, 0.0f};
// Fingers down at the last call, not capped at 3.
int s_PreviousActiveCount = 0;
// The button states the GUI was last told of.
bool s_LastButton0 = false;
bool s_LastButton1 = false;

float ScreenHeight()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}

// Held, or went down this frame.
bool IsPressed(const InputManager& input, int button)
{
    const int key = kMouseButtonKeyCode + button;
    return input.GetKey(key) || input.GetKeyDown(key);
}
}

// Runs after NewInputFrame has stepped the counter, because GetTouch reports only slots written in
// the frame before the current one.
void EmulateMouseFromTouches()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;

    // Buttons: one per finger down.
    const int active = iPhoneInput::GetActiveTouchCount();
    // Releases only buttons that fingers held at the last call. Going from 3 fingers to 1 keeps
    // button 0 set and releases 1 and 2; a fourth finger changes nothing.
    for (int button = 0; button < 3; ++button)
    {
        if (button < active)
            input->SetKeyState(kMouseButtonKeyCode + button, true);
        else if (button < s_PreviousActiveCount)
            input->SetKeyState(kMouseButtonKeyCode + button, false);
    }
    s_PreviousActiveCount = active;

    // Pointer: the mean place of the touches reported this frame; kept without any.
    const int reported = iPhoneInput::GetTouchCount();
    float sum[2] = {0.0f, 0.0f};
    for (int i = 0; i < reported; ++i)
    {
        Touch touch;
        if (!iPhoneInput::GetTouch(i, touch))
            continue;
        sum[0] += touch.position[0];
        sum[1] += touch.position[1];
    }
    // A touch that just ended is still reported, so the pointer reaches its last place in the
    // frame its button goes up. A change in finger count moves the mean too: x 100 and 300 give
    // 200, then 100 alone gives a delta of -100.
    if (reported > 0)
    {
        const float mean[2] = {sum[0] / reported, sum[1] / reported};
        input->SetMousePosition(mean[0], mean[1]);
        input->SetMouseDelta(mean[0] - s_LastPosition[0], mean[1] - s_LastPosition[1], 0.0f);
        s_LastPosition[0] = mean[0];
        s_LastPosition[1] = mean[1];
    }
    QueueEmulatedGUIEvents();
}

void QueueEmulatedGUIEvents()
{
    const InputManager* input = GetInputManagerPtr();
    GUIEventManager* gui = GetGUIEventManagerPtr();
    if (input == nullptr || gui == nullptr)
        return;
    const float* delta = input->GetMouseDelta();
    // Compares the squared length: a movement of 0.001 pixel or less queues nothing.
    if (delta[0] * delta[0] + delta[1] * delta[1] > 1e-6f)
    {
        InputEvent event;
        MakeEmulatedMouseEvent(event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (IsPressed(*input, 0))
            event.type = InputEvent::kMouseDrag;
        // Button 1 decides the number when both are held: the drag then carries 1.
        if (IsPressed(*input, 1))
        {
            event.type = InputEvent::kMouseDrag;
            event.button |= 1;
        }
        gui->QueueEvent(event);
    }
    // A held button gives one down and, later, one up. Without a GUI manager the function has
    // already returned, so a change that still stands is sent once there is one. Button 2 gets no
    // GUI event.
    const bool button0 = IsPressed(*input, 0);
    if (button0 != s_LastButton0)
    {
        QueueEmulatedButtonEvent(0, button0);
        s_LastButton0 = button0;
    }
    const bool button1 = IsPressed(*input, 1);
    if (button1 != s_LastButton1)
    {
        QueueEmulatedButtonEvent(1, button1);
        s_LastButton1 = button1;
    }
}

void QueueEmulatedButtonEvent(int button, bool down)
{
    GUIEventManager* gui = GetGUIEventManagerPtr();
    if (gui == nullptr)
        return;
    InputEvent event;
    MakeEmulatedMouseEvent(event);
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    event.button = button;
    gui->QueueEvent(event);
    if (down)
        return;
    // A release far off screen, so that no control stays under the lifted finger.
    InputEvent away;
    away.type = InputEvent::kMouseUp;
    away.button = 0;
    away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
    gui->QueueEvent(away);
}

void MakeEmulatedMouseEvent(InputEvent& event)
{
    // Wipes what the caller had set, so type and button are assigned after this call.
    event = InputEvent();
    const InputManager* input = GetInputManagerPtr();
    // Flips y: at a screen height of 640, pointer y 600 becomes 40.
    if (input != nullptr)
        event.mousePosition = Vector2f(input->GetMousePosition()[0], ScreenHeight() - input->GetMousePosition()[1]);
    event.pressure = 1.0f;
    event.clickCount = 1;
    // Once the last finger has lifted this is 0, and the click count stays 1.
    const int active = std::min(iPhoneInput::GetActiveTouchCount(), iPhoneInput::GetTouchCount());
    for (int i = 0; i < active; ++i)
    {
        Touch touch;
        if (iPhoneInput::GetTouch(i, touch))
            event.clickCount = std::max(event.clickCount, touch.tapCount);
    }
}

// Leaves the input manager's keys and pointer as they are.
void ResetMouseEmulation()
{
    s_LastPosition[0] = s_LastPosition[1] = 0.0f;
    s_PreviousActiveCount = 0;
    s_LastButton0 = s_LastButton1 = false;
}
