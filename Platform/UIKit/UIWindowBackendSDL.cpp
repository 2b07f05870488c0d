/*
 * Shows an X11 window through SDL2 as the application's screen and turns its events into UIKit
 * touches, keyboard input and application state changes. Opening the window schedules PumpEvents
 * on the main run loop; each pump drains SDL's queue through HandleEvent and schedules the next
 * one until the window is closed. Touch changes pass through DeliverTouch, which keeps s_Down,
 * tells the observer and posts the UIKit delivery to the run loop. This shared state has no lock,
 * so calls belong on that loop's thread.
 */
#include "Platform/UIKit/UIWindowBackend.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UITextInput.h"
#include "Platform/UIKit/UIView.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
SDL_Window* s_Window = nullptr;
UIWindow* s_BackendKeyWindow = nullptr;
bool s_Allowed = true;
bool s_PumpScheduled = false;
// The touches down now: the mouse (id 1, while button 1 is held) and the touch screen's fingers
// (ids from 2, the lowest free one, each kept while its finger touches).
struct DownTouch
{
    UITouch touch;
    bool mouse = false;
    SDL_TouchID device = 0;
    SDL_FingerID finger = 0;
};
std::vector<DownTouch> s_Down;
const int kMouseTouchID = 1;
const int kFirstFingerTouchID = 2;
bool s_ScreenSaverEnabled = true;
UIWindowInputObserver* s_Observer = nullptr;
// Whether the press of backspace and return went to the on-screen keyboard (its release is then
// reported too).
bool s_KeyboardKeyDown[2] = {false, false};
// Events are pumped this often while the window is open.
const double kEventPumpIntervalSeconds = 0.004;

bool DisplayPresent()
{
    const char* display = std::getenv("DISPLAY");
    return s_Allowed && display != nullptr && display[0] != '\0';
}

// The mouse matches on its flag alone, while a finger must match in both device and finger id.
// Gives s_Down.end() when nothing matches.
std::vector<DownTouch>::iterator FindDown(bool mouse, SDL_TouchID device, SDL_FingerID finger)
{
    return std::find_if(s_Down.begin(), s_Down.end(), [&](const DownTouch& each) {
        return each.mouse == mouse && (mouse || (each.device == device && each.finger == finger));
    });
}

// Counts up from 2 past the ids in use: with 1, 2 and 4 down it gives 3, and a lifted finger's id
// is free for the next one.
int FreeFingerTouchID()
{
    int id = kFirstFingerTouchID;
    while (std::any_of(s_Down.begin(), s_Down.end(), [&](const DownTouch& each) { return each.touch.id == id; }))
        ++id;
    return id;
}

// One touch's change at (x, y) in window pixels: the touch of the callback and, as the event,
// every touch down now (the others stationary; an ended one is in it once more).
void DeliverTouch(UITouchPhase phase, bool mouse, SDL_TouchID device, SDL_FingerID finger, float x, float y, int tapCount, unsigned timestampMs)
{
    // A Began needs a touch that is not down yet and the other phases one that is, so repeated
    // presses and stray moves or releases stop here without an event.
    std::vector<DownTouch>::iterator down = FindDown(mouse, device, finger);
    if (phase == UITouchPhaseBegan)
    {
        if (down != s_Down.end())
            return;
        DownTouch added;
        added.mouse = mouse;
        added.device = device;
        added.finger = finger;
        added.touch.id = mouse ? kMouseTouchID : FreeFingerTouchID();
        s_Down.push_back(added);
        // push_back may move the vector's storage, so the iterator is taken anew.
        down = s_Down.end() - 1;
    }
    else if (down == s_Down.end())
        return;
    UITouch& touch = down->touch;
    // The old position is saved before the conversion overwrites it: a touch at x 10 that moves to
    // 14 has previousX 10 and x 14, both in points.
    touch.previousX = touch.x;
    touch.previousY = touch.y;
    UIKitWindowPixelsToPoints(x, y, touch.x, touch.y);
    if (phase == UITouchPhaseBegan)
    {
        touch.previousX = touch.x;
        touch.previousY = touch.y;
        touch.tapCount = tapCount;
    }
    touch.phase = phase;
    touch.timestamp = timestampMs / 1000.0;
    // The observer gets window pixels cut to whole numbers, not the points stored in the touch,
    // and is called before the UIKit delivery is posted.
    if (s_Observer != nullptr)
        s_Observer->WindowTouch(phase, touch.id, static_cast<int>(x), static_cast<int>(y));
    const UITouchSet touches(1, touch);
    UITouchSet all;
    for (const DownTouch& each : s_Down)
    {
        all.push_back(each.touch);
        // Only the copies are made stationary; the entries in s_Down keep their own last phase and
        // previous position.
        if (each.touch.id != touch.id)
        {
            all.back().phase = UITouchPhaseStationary;
            all.back().previousX = all.back().x;
            all.back().previousY = all.back().y;
        }
    }
    // Erased only after the copies are made, so the event still holds the ended touch. The
    // reference into s_Down is invalid once its entry is erased, so the posted block captures
    // copies.
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
        s_Down.erase(down);
    // Touches are delivered in the run loop's tracking mode, as the platform delivers them.
    RunLoop::GetMain().Perform([phase, touches, all]() { UIKitDeliverTouches(phase, touches, all); }, kRunLoopTrackingMode);
}

// A finger's place in window pixels (SDL2 gives it as a fraction of the window's size).
void FingerToPixels(const SDL_TouchFingerEvent& event, float& x, float& y)
{
    int width = 0, height = 0;
    // Half way across a window 640 pixels wide, 0.5, gives 320.
    SDL_GetWindowSize(s_Window, &width, &height);
    x = event.x * static_cast<float>(width);
    y = event.y * static_cast<float>(height);
}

void HandleFinger(const SDL_TouchFingerEvent& event, UITouchPhase phase)
{
    float x = 0.0f, y = 0.0f;
    FingerToPixels(event, x, y);
    DeliverTouch(phase, false, event.touchId, event.fingerId, x, y, 1, event.timestamp);
}

void HandleEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT:
        UIApplicationTerminate();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            UIApplicationTerminate();
        else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED)
            UIApplicationEnterBackground();
        else if (event.window.event == SDL_WINDOWEVENT_RESTORED)
            UIApplicationEnterForeground();
        break;
    // The mouse (not the copies SDL2 makes of fingers) as one touch while button 1 is held.
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
            DeliverTouch(UITouchPhaseBegan, true, 0, 0, static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                         event.button.clicks, event.button.timestamp);
        break;
    case SDL_MOUSEMOTION:
        // Motion without the button held reaches DeliverTouch too, and is dropped there because
        // the mouse has no entry in s_Down.
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            DeliverTouch(UITouchPhaseMoved, true, 0, 0, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), 1,
                         event.motion.timestamp);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
            DeliverTouch(UITouchPhaseEnded, true, 0, 0, static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                         event.button.clicks, event.button.timestamp);
        break;
    case SDL_FINGERDOWN:
        HandleFinger(event.tfinger, UITouchPhaseBegan);
        break;
    case SDL_FINGERMOTION:
        HandleFinger(event.tfinger, UITouchPhaseMoved);
        break;
    case SDL_FINGERUP:
        HandleFinger(event.tfinger, UITouchPhaseEnded);
        break;
    // The desktop keyboard types into the on-screen keyboard while it is shown.
    case SDL_TEXTINPUT:
        if (s_Observer != nullptr && UIKeyboardIsVisible())
            s_Observer->WindowText(event.text.text);
        UIKeyboardInsertText(event.text.text);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const SDL_Keycode key = event.key.keysym.sym;
        const bool backspace = key == SDLK_BACKSPACE;
        // The toolbar's buttons: Escape is Cancel, the keypad's Enter is Done.
        if ((key == SDLK_ESCAPE || key == SDLK_KP_ENTER) && event.type == SDL_KEYDOWN && UIKeyboardIsVisible())
        {
            // A press the toolbar takes goes no further. Otherwise the keypad's Enter goes on as
            // return, and Escape stops at the next test.
            if (UIToolbarPressShown(key == SDLK_ESCAPE ? UIBarButtonSystemItemCancel : UIBarButtonSystemItemDone))
                break;
        }
        if (!backspace && key != SDLK_RETURN && key != SDLK_KP_ENTER)
            break;
        const char* name = backspace ? "backspace" : "return";
        bool& typed = s_KeyboardKeyDown[backspace ? 0 : 1];
        if (event.type == SDL_KEYUP)
        {
            if (typed && s_Observer != nullptr)
                s_Observer->WindowKey(name, false);
            typed = false;
            break;
        }
        // Remembered at the press, because the keyboard may be hidden by the time the key comes
        // up; the release is then still reported. A held key repeats SDL_KEYDOWN, so each repeat
        // comes through here as another press.
        typed = UIKeyboardIsVisible();
        if (typed && s_Observer != nullptr)
            s_Observer->WindowKey(name, true);
        if (backspace)
            UIKeyboardDeleteBackward();
        else
            UIKeyboardPressReturn();
        break;
    }
    default:
        break;
    }
}

// Text input (with the desktop's input method) is on exactly while the on-screen keyboard shows.
void FollowKeyboard()
{
    // Compared with SDL's own state, so text input is started or stopped only when the two differ,
    // not on each pump.
    const bool wanted = UIKeyboardIsVisible();
    if (wanted != (SDL_IsTextInputActive() == SDL_TRUE))
    {
        if (wanted)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void PumpEvents()
{
    // Cleared first: when the window is gone the chain ends here, and the next open may schedule a
    // new one.
    s_PumpScheduled = false;
    if (s_Window == nullptr)
        return;
    FollowKeyboard();
    SDL_Event event;
    // The window is tested before each poll, since handling an event may close it and shut down
    // SDL's video.
    while (s_Window != nullptr && SDL_PollEvent(&event))
        HandleEvent(event);
    if (s_Window != nullptr)
    {
        s_PumpScheduled = true;
        RunLoop::GetMain().Perform(&PumpEvents, kRunLoopCommonModes, kEventPumpIntervalSeconds);
    }
}
}

bool UIWindowBackendOpen(UIWindow& window)
{
    // Set before the early returns, so opening again only changes the key window and keeps the SDL
    // window.
    s_BackendKeyWindow = &window;
    if (s_Window != nullptr)
        return true;
    if (!DisplayPresent())
        return false;
    // The engine's GL goes through EGL on the X11 window; the mouse and the fingers come as
    // touches of their own, neither copied into the other.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // SDL picks its video driver during this call, so the driver hint has to be set before it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::printf("-> no window: %s; running headless\n", SDL_GetError());
        return false;
    }
    int width = 0, height = 0;
    UIKitGetTouchTargetPixelSize(width, height);
    s_Window = SDL_CreateWindow("Mirel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (s_Window == nullptr)
    {
        std::printf("-> no window: %s; running headless\n", SDL_GetError());
        // Balances the init above, so that a failed open leaves no video subsystem counted and can
        // be tried again.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // The setting may have been made before the window existed, when it was only stored; it takes
    // effect here.
    if (s_ScreenSaverEnabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
    // After a quick close and reopen the earlier pump may still be pending; it then serves the new
    // window, and a second chain of pumps is avoided.
    if (!s_PumpScheduled)
    {
        s_PumpScheduled = true;
        RunLoop::GetMain().Perform(&PumpEvents, kRunLoopCommonModes);
    }
    return true;
}

void UIWindowBackendClose()
{
    s_BackendKeyWindow = nullptr;
    if (s_Window == nullptr)
        return;
    SDL_DestroyWindow(s_Window);
    s_Window = nullptr;
    // A release that comes after a reopen finds no entry and is ignored.
    s_Down.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool UIWindowBackendIsOpen()
{
    return s_Window != nullptr;
}

void UIWindowBackendViewChanged()
{
    if (s_Window == nullptr || s_BackendKeyWindow == nullptr)
        return;
    int width = 0, height = 0, current = 0, currentHeight = 0;
    UIKitGetTouchTargetPixelSize(width, height);
    SDL_GetWindowSize(s_Window, &current, &currentHeight);
    // An empty target size or an unchanged one leaves the window alone.
    if (width > 0 && height > 0 && (width != current || height != currentHeight))
        SDL_SetWindowSize(s_Window, width, height);
}

bool UIWindowBackendGetNativeHandles(UIWindowNativeHandles& handles)
{
    if (s_Window == nullptr)
        return false;
    SDL_SysWMinfo info;
    // SDL fills the structure only for a caller that states the version it was built with.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(s_Window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return false;
    // Written only after the checks above have passed, so a failure leaves handles as it was.
    handles.display = info.info.x11.display;
    handles.window = info.info.x11.window;
    handles.visualID = XVisualIDFromVisual(attributes.visual);
    SDL_GetWindowSize(s_Window, &handles.width, &handles.height);
    return true;
}

bool UIWindowBackendDisplayPresent()
{
    return DisplayPresent();
}

void UIWindowBackendSetAllowed(bool allowed)
{
    s_Allowed = allowed;
}

void UIWindowBackendSetScreenSaverEnabled(bool enabled)
{
    s_ScreenSaverEnabled = enabled;
    if (s_Window == nullptr)
        return;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void UIWindowBackendSetInputObserver(UIWindowInputObserver* observer)
{
    // Kept as a bare pointer: the observer must be replaced or set to null before it is destroyed.
    s_Observer = observer;
}
