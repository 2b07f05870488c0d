/*
 * Keeps the list of touches on the screen and derives two things from it: the touch records for
 * scripts and an emulated mouse. The view's callbacks change the list; UpdateMouseEmulation reads
 * it once per repaint, compares it with the mouse state of the previous repaint, and reports to
 * both the input manager and the GUI event queue. Positions arrive in view points and leave in
 * screen pixels, so touches are converted only once SetTouchViewSize has given a positive size.
 * Acceleration events and the sensor records are kept beside this and share nothing with the
 * touches. All of it is file-wide state without a lock.
 */
#include "PlatformDependent/iPhonePlayer/StandIn/iPhoneInput.h"

#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <cfloat>

namespace
{
std::vector<UITouch> s_Touches;
std::vector<AccelerationEvent> s_AccelerationEvents;
float s_ViewWidth = 0.0f, s_ViewHeight = 0.0f;
// The mouse as the first touch: whether it was down at the last repaint, and where.
bool s_MouseWasDown = false;
float s_LastMouse[2] = {0.0f, 0.0f};
GyroscopeState s_Gyroscope;
LocationState s_Location;
}

void iPhoneInput::Init()
{
    // The view size, the last mouse position and the sensor records keep their values; only
    // touches, acceleration events and the button state start afresh.
    s_Touches.clear();
    s_AccelerationEvents.clear();
    s_MouseWasDown = false;
}

void iPhoneInput::Shutdown()
{
    Init();
    UIDeviceEndGeneratingOrientationNotifications();
}

void iPhoneInput::SetTouchViewSize(float widthPoints, float heightPoints)
{
    s_ViewWidth = widthPoints;
    s_ViewHeight = heightPoints;
}

// The four callbacks do the same work: the phase stored in each touch decides what happens to it,
// not the callback it came through.
void iPhoneInput::TouchesBegan(const UITouchSet& touches, const UIEvent& event) { ProcessTouches(touches, event.allTouches); }
void iPhoneInput::TouchesMoved(const UITouchSet& touches, const UIEvent& event) { ProcessTouches(touches, event.allTouches); }
void iPhoneInput::TouchesEnded(const UITouchSet& touches, const UIEvent& event) { ProcessTouches(touches, event.allTouches); }
void iPhoneInput::TouchesCancelled(const UITouchSet& touches, const UIEvent& event) { ProcessTouches(touches, event.allTouches); }

void iPhoneInput::ProcessTouches(const UITouchSet& touches, const UITouchSet& allTouches)
{
    // The slots follow the complete set: new touches join, ended and cancelled ones leave.
    for (const UITouch& touch : allTouches)
    {
        // Slots are matched by touch ID and overwritten in place, so a finger keeps its index
        // while earlier ones stay down, and the first slot remains the mouse.
        std::vector<UITouch>::iterator slot = std::find_if(s_Touches.begin(), s_Touches.end(), [&](const UITouch& t) { return t.id == touch.id; });
        const bool gone = touch.phase == UITouchPhaseEnded || touch.phase == UITouchPhaseCancelled;
        // A touch that has ended and has no slot is not added.
        if (slot == s_Touches.end() && !gone)
            s_Touches.push_back(touch);
        else if (slot != s_Touches.end() && !gone)
            *slot = touch;
    }
    // Removal looks at the callback's own touches only. The later slots move down: if the first of
    // two fingers lifts, the second becomes index 0 and thereby the mouse.
    for (const UITouch& touch : touches)
        if (touch.phase == UITouchPhaseEnded || touch.phase == UITouchPhaseCancelled)
            s_Touches.erase(std::remove_if(s_Touches.begin(), s_Touches.end(), [&](const UITouch& t) { return t.id == touch.id; }), s_Touches.end());
}

const std::vector<UITouch>& iPhoneInput::GetTouches()
{
    return s_Touches;
}

namespace
{
// A location in the view's points as screen pixels, origin at the bottom left.
void ViewPointToScreen(float x, float y, float screenWidth, float screenHeight, float* pixels)
{
    // Callers check that the view size is positive before these divisions. For a 320 x 480 view on
    // a 640 x 960 screen, the point (80, 120) gives x = 80 * 640 / 320 = 160 and y = 960 - 120 *
    // 960 / 480 = 720.
    pixels[0] = x * screenWidth / s_ViewWidth;
    pixels[1] = screenHeight - y * screenHeight / s_ViewHeight;
}
}

int iPhoneInput::GetTouchCount()
{
    // Touches past the sixteenth stay in the list but are not reported to scripts.
    return static_cast<int>(std::min<size_t>(s_Touches.size(), kMaxTouchCount));
}

bool iPhoneInput::GetTouch(int index, Touch& touch)
{
    const ScreenManager* screen = GetScreenManager();
    // On false the caller's record is left untouched.
    if (index < 0 || index >= GetTouchCount() || screen == nullptr || s_ViewWidth <= 0.0f || s_ViewHeight <= 0.0f)
        return false;
    const UITouch& from = s_Touches[static_cast<size_t>(index)];
    float previous[2];
    ViewPointToScreen(from.x, from.y, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()), touch.position);
    ViewPointToScreen(from.previousX, from.previousY, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()), previous);
    touch.fingerId = from.id;
    // Subtracting two converted points also turns the direction: a finger going down the view from
    // y 120 to 130, at two pixels per point on a 960 pixel high screen, moves from 720 to 700, a
    // delta of -20.
    touch.deltaPosition[0] = touch.position[0] - previous[0];
    touch.deltaPosition[1] = touch.position[1] - previous[1];
    touch.deltaTime = 0.0f;
    touch.tapCount = from.tapCount;
    // The number is passed on as it is, so UITouchPhase has to number its phases the way Touch
    // documents them.
    touch.phase = static_cast<int32_t>(from.phase);
    return true;
}

int iPhoneInput::GetDeviceOrientation()
{
    if (!UIDeviceIsGeneratingOrientationNotifications())
        UIDeviceBeginGeneratingOrientationNotifications();
    return 1;
}

namespace
{
// The GUI's view of the emulated mouse (origin at the top left): a move, or a drag while the
// button is held, when it moved; a press or release when the button changed, each release
// followed by a release at the largest float so that later repaints find no control under the
// mouse.
void QueueGUIMouseEvents(bool down, bool wasDown, const float* position, const float* delta, float screenHeight)
{
    GUIEventManager* gui = GetGUIEventManagerPtr();
    if (gui == nullptr)
        return;
    InputEvent event;
    // Flips back to a top-left origin: y 720 on a 960 pixel high screen becomes 240, and the
    // vertical movement changes sign with it.
    event.mousePosition = Vector2f(position[0], screenHeight - position[1]);
    event.delta = Vector2f(delta[0], -delta[1]);
    event.pressure = 1.0f;
    event.button = 0;
    event.clickCount = 1;
    // The highest tap count among the touches still down, at least 1. On a release the list is
    // already empty, so the count is 1.
    for (const UITouch& touch : s_Touches)
        event.clickCount = std::max(event.clickCount, touch.tapCount);
    // A squared length, so movement of up to a thousandth of a pixel queues nothing.
    if (delta[0] * delta[0] + delta[1] * delta[1] > 1e-6f)
    {
        event.type = down ? InputEvent::kMouseDrag : InputEvent::kMouseMove;
        gui->QueueEvent(event);
    }
    if (down == wasDown)
        return;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    gui->QueueEvent(event);
    if (!down)
    {
        event.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        gui->QueueEvent(event);
    }
}
}

void iPhoneInput::UpdateMouseEmulation()
{
    InputManager* input = GetInputManagerPtr();
    const ScreenManager* screen = GetScreenManager();
    if (input == nullptr || screen == nullptr)
        return;
    const bool down = !s_Touches.empty();
    // Without a touch the mouse stays where it last was, so the release is reported at the point
    // of the last repaint with the finger down.
    float position[2] = {s_LastMouse[0], s_LastMouse[1]};
    if (down && s_ViewWidth > 0.0f && s_ViewHeight > 0.0f)
    {
        const UITouch& touch = s_Touches.front();
        ViewPointToScreen(touch.x, touch.y, static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()), position);
    }
    float delta[2] = {0.0f, 0.0f};
    // On the first repaint of a new touch the delta stays zero. If the last finger lifted at (100,
    // 100) and the next lands at (500, 300), the position jumps but no movement of (400, 200) is
    // reported.
    if (!down || s_MouseWasDown)
    {
        delta[0] = position[0] - s_LastMouse[0];
        delta[1] = position[1] - s_LastMouse[1];
    }
    input->SetMouseDelta(delta[0], delta[1], 0.0f);
    input->SetMousePosition(position[0], position[1]);
    if (down != s_MouseWasDown)
        input->SetKeyState(kMouseButtonKeyCode, down);
    QueueGUIMouseEvents(down, s_MouseWasDown, position, delta, static_cast<float>(screen->GetHeight()));
    // Stored only after the comparisons above; set earlier, it would equal the new state and no
    // press or release would be sent.
    s_MouseWasDown = down;
    s_LastMouse[0] = position[0];
    s_LastMouse[1] = position[1];
}

void iPhoneInput::DidAccelerate(float x, float y, float z, double timestamp)
{
    AddAcceleration(Vector3f(x, y, z), timestamp);
}

void iPhoneInput::AddAcceleration(const Vector3f& acceleration, double timestamp)
{
    // The events of one frame; a long run without frames keeps only the newest.
    const size_t kMaxEvents = 64;
    // The oldest event makes room before the new one is added, so the list never exceeds 64.
    if (s_AccelerationEvents.size() >= kMaxEvents)
        s_AccelerationEvents.erase(s_AccelerationEvents.begin());
    s_AccelerationEvents.push_back(AccelerationEvent{acceleration, timestamp});
}

const std::vector<AccelerationEvent>& iPhoneInput::GetAccelerationEvents()
{
    // Reading does not empty the list; Init does.
    return s_AccelerationEvents;
}

const GyroscopeState& GetGyroscopeState() { return s_Gyroscope; }

namespace
{
void Store3(float* to, float x, float y, float z)
{
    to[0] = x;
    to[1] = y;
    to[2] = z;
}
}

void SetGyroRotationRate(float x, float y, float z) { Store3(s_Gyroscope.rotationRate, x, y, z); }
void SetGyroRotationRateUnbiased(float x, float y, float z) { Store3(s_Gyroscope.rotationRateUnbiased, x, y, z); }
void SetGyroUserAcceleration(float x, float y, float z) { Store3(s_Gyroscope.userAcceleration, x, y, z); }
void SetGyroGravity(float x, float y, float z) { Store3(s_Gyroscope.gravity, x, y, z); }

void SetGyroAttitude(float x, float y, float z, float w)
{
    s_Gyroscope.attitude[0] = x;
    s_Gyroscope.attitude[1] = y;
    s_Gyroscope.attitude[2] = z;
    s_Gyroscope.attitude[3] = w;
}

LocationState& GetLocationState()
{
    // A mutable reference: whoever writes the location fills this one record in place, and readers
    // see the same object.
    return s_Location;
}
