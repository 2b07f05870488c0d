#include "Platform/UIKit/UIWindowBackend.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIView.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{
SDL_Window* s_Window = nullptr;
UIWindow* s_BackendKeyWindow = nullptr;
bool s_Allowed = true;
bool s_PumpScheduled = false;
// The mouse as one touch: down while button 1 is held.
bool s_MouseDown = false;
UITouch s_MouseTouch;
const int kMouseTouchID = 1;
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

void DeliverMouse(UITouchPhase phase, int x, int y, unsigned timestampMs)
{
    s_MouseTouch.previousX = phase == UITouchPhaseBegan ? 0.0f : s_MouseTouch.x;
    s_MouseTouch.previousY = phase == UITouchPhaseBegan ? 0.0f : s_MouseTouch.y;
    UIKitWindowPixelsToPoints(static_cast<float>(x), static_cast<float>(y), s_MouseTouch.x, s_MouseTouch.y);
    if (phase == UITouchPhaseBegan)
    {
        s_MouseTouch.previousX = s_MouseTouch.x;
        s_MouseTouch.previousY = s_MouseTouch.y;
    }
    s_MouseTouch.id = kMouseTouchID;
    s_MouseTouch.phase = phase;
    if (s_Observer != nullptr)
        s_Observer->WindowTouch(phase, kMouseTouchID, x, y);
    s_MouseTouch.timestamp = timestampMs / 1000.0;
    const UITouchSet touches(1, s_MouseTouch);
    // Touches are delivered in the run loop's tracking mode, as the platform delivers them.
    RunLoop::GetMain().Perform([phase, touches]() { UIKitDeliverTouches(phase, touches, touches); }, kRunLoopTrackingMode);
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
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !s_MouseDown)
        {
            s_MouseDown = true;
            DeliverMouse(UITouchPhaseBegan, event.button.x, event.button.y, event.button.timestamp);
        }
        break;
    case SDL_MOUSEMOTION:
        if (s_MouseDown)
            DeliverMouse(UITouchPhaseMoved, event.motion.x, event.motion.y, event.motion.timestamp);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && s_MouseDown)
        {
            s_MouseDown = false;
            DeliverMouse(UITouchPhaseEnded, event.button.x, event.button.y, event.button.timestamp);
        }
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
    s_PumpScheduled = false;
    if (s_Window == nullptr)
        return;
    FollowKeyboard();
    SDL_Event event;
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
    s_BackendKeyWindow = &window;
    if (s_Window != nullptr)
        return true;
    if (!DisplayPresent())
        return false;
    // The engine's GL goes through EGL on the X11 window; mouse input comes as touches, not as
    // synthesised SDL touch events.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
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
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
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
    s_MouseDown = false;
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
    if (width > 0 && height > 0 && (width != current || height != currentHeight))
        SDL_SetWindowSize(s_Window, width, height);
}

bool UIWindowBackendGetNativeHandles(UIWindowNativeHandles& handles)
{
    if (s_Window == nullptr)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(s_Window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return false;
    handles.display = info.info.x11.display;
    handles.window = info.info.x11.window;
    handles.visualID = XVisualIDFromVisual(attributes.visual);
    SDL_GetWindowSize(s_Window, &handles.width, &handles.height);
    return true;
}

void UIWindowBackendSetAllowed(bool allowed)
{
    s_Allowed = allowed;
}

void UIWindowBackendSetInputObserver(UIWindowInputObserver* observer)
{
    s_Observer = observer;
}
