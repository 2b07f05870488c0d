/*
 * Replays a parsed input script by feeding its events to the touch, key and text paths, frame by
 * frame. Start installs one global Replay, and a cursor in it moves through the events once,
 * shared by PostTouches and DeliverInput, so an event handed on by the first is not seen again by
 * the second. For a frame, PostTouches comes first and DeliverInput handles what is left. The
 * events must be in frame order, since both stop at the first one that belongs to a later frame.
 * Screenshots and the end of the run are collected up front and answered by frame number,
 * independently of the cursor.
 */
#include "Classes/ScriptedInput.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIView.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputScript.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace
{
    constexpr int kBackspaceKey = 8;
    constexpr int kReturnKey = 13;

    // The whole state of one replay. The finger map holds the last applied touch of each finger
    // that is down, and from it come the previous position of a move and the stationary touches of
    // a set.
    struct Replay
    {
        InputScript script;
        size_t next = 0;                 // events before it are done
        std::set<int> screenshots;       // frames
        int endFrame = INT_MAX;          // the first quit
        std::map<int, UITouch> fingers;  // down now, by finger
    };
    Replay* s_Replay = nullptr;

    // Needs a replay in place, since the script's path is read from it.
    void Report(const InputScriptEvent& event, const std::string& what)
    {
        WarningString(FormatString("%s line %d: %s; the event is ignored", s_Replay->script.path.c_str(), event.line, what.c_str()));
    }

    bool IsTouch(const InputScriptEvent& event)
    {
        return event.kind == InputScriptEvent::kTouchDown || event.kind == InputScriptEvent::kTouchMove ||
               event.kind == InputScriptEvent::kTouchUp;
    }

    // Meant for touch events only: whatever is neither a down nor a move comes out as ended.
    UITouchPhase PhaseOf(const InputScriptEvent& event)
    {
        return event.kind == InputScriptEvent::kTouchDown ? UITouchPhaseBegan
               : event.kind == InputScriptEvent::kTouchMove ? UITouchPhaseMoved
                                                            : UITouchPhaseEnded;
    }

    // The touch of the event applied to the fingers; false (reported) when it cannot be.
    bool ApplyTouch(const InputScriptEvent& event, UITouch& touch)
    {
        int width = 0, height = 0;
        // Valid pixels run from 0 to width - 1 and 0 to height - 1, so x = 640 is already outside
        // a window 640 wide. If the size cannot be had, the event is refused too. A refused
        // release leaves its finger down.
        if (!UIKitGetTouchTargetPixelSize(width, height) || event.x < 0 || event.y < 0 || event.x >= width || event.y >= height)
        {
            Report(event, FormatString("(%d, %d) is outside the %d x %d window", event.x, event.y, width, height));
            return false;
        }
        std::map<int, UITouch>::iterator finger = s_Replay->fingers.find(event.finger);
        const bool down = finger != s_Replay->fingers.end();
        // A down needs a finger that is up, a move or a release one that is down. Nothing has been
        // changed yet at this point, so a refused event leaves the finger map as it was.
        if (event.kind == InputScriptEvent::kTouchDown ? down : !down)
        {
            Report(event, FormatString("finger %d is %s", event.finger, down ? "already down" : "not down"));
            return false;
        }
        // Starting from the stored touch carries its last position over, which then becomes the
        // previous one. A finger at (10, 20) moved to (15, 20) reports previous (10, 20).
        touch = down ? finger->second : UITouch();
        touch.id = event.finger;
        touch.previousX = touch.x;
        touch.previousY = touch.y;
        UIKitWindowPixelsToPoints(static_cast<float>(event.x), static_cast<float>(event.y), touch.x, touch.y);
        // A new touch has no earlier position, so previous is set to the current one and the first
        // event shows no movement.
        if (event.kind == InputScriptEvent::kTouchDown)
        {
            touch.previousX = touch.x;
            touch.previousY = touch.y;
        }
        touch.phase = PhaseOf(event);
        touch.tapCount = 1;
        touch.timestamp = GetTimeManagerRealTime();
        // The released finger leaves the map at once, so later sets do not list it as stationary;
        // its ended touch still reaches the caller through touch.
        if (event.kind == InputScriptEvent::kTouchUp)
            s_Replay->fingers.erase(event.finger);
        else
            s_Replay->fingers[event.finger] = touch;
        return true;
    }

    // Hands the touches of the script's run of touch events from s_Replay->next on, within frame,
    // on as sets: consecutive touches of one phase and different fingers form one set, whose event
    // holds every finger on the screen (the others stationary). Each set is posted in the tracking mode, or
    // delivered at once.
    void HandOnTouches(int frame, bool post)
    {
        std::vector<InputScriptEvent>& events = s_Replay->script.events;
        // The inner loop breaks only once touches holds something, so each pass consumes at least
        // one event and the loop ends.
        while (s_Replay->next < events.size() && events[s_Replay->next].frame == frame && IsTouch(events[s_Replay->next]))
        {
            UITouchSet touches;
            UITouchPhase phase = UITouchPhaseBegan;
            for (; s_Replay->next < events.size() && events[s_Replay->next].frame == frame && IsTouch(events[s_Replay->next]); ++s_Replay->next)
            {
                // The next phase, or a finger again, starts the next set.
                const InputScriptEvent& event = events[s_Replay->next];
                // For example, down 1, down 2, move 1, move 1 gives three sets: both downs
                // together, then each move alone. Merging the two moves would put one finger into
                // a set twice.
                if (!touches.empty() && (PhaseOf(event) != phase ||
                                         std::any_of(touches.begin(), touches.end(), [&](const UITouch& t) { return t.id == event.finger; })))
                    break;
                UITouch touch;
                // A refused event is skipped without ending the set, and the cursor still moves
                // past it.
                if (!ApplyTouch(event, touch))
                    continue;
                phase = touch.phase;
                touches.push_back(touch);
            }
            // Every event of this pass was refused, so there is nothing to deliver.
            if (touches.empty())
                continue;
            UITouchSet all = touches;
            for (const std::pair<const int, UITouch>& finger : s_Replay->fingers)
            {
                // Fingers in this set are in the map as well unless they were released, so they
                // are filtered out to keep each finger once in all.
                if (std::none_of(touches.begin(), touches.end(), [&](const UITouch& t) { return t.id == finger.first; }))
                {
                    UITouch stationary = finger.second;
                    stationary.phase = UITouchPhaseStationary;
                    stationary.previousX = stationary.x;
                    stationary.previousY = stationary.y;
                    all.push_back(stationary);
                }
            }
            // The closure copies the phase and both sets because it runs after these locals are
            // gone. The finger map is already up to date when the touches are posted, not when
            // they are delivered.
            if (post)
                RunLoop::GetMain().Perform([phase, touches, all]() { UIKitDeliverTouches(phase, touches, all); }, kRunLoopTrackingMode);
            else
                UIKitDeliverTouches(phase, touches, all);
        }
    }

    void DeliverKey(const InputScriptEvent& event)
    {
        // The key state is set before the GUI event is queued, and each is skipped on its own when
        // its manager is absent.
        if (InputManager* input = GetInputManagerPtr())
            input->SetKeyState(event.keyCode, event.down);
        GUIEventManager* gui = GetGUIEventManagerPtr();
        const ScreenManager* screen = GetScreenManager();
        if (gui != nullptr)
        {
            // At the emulated mouse's place, in the GUI's coordinates (origin top left).
            InputEvent key;
            key.type = event.down ? InputEvent::kKeyDown : InputEvent::kKeyUp;
            key.keycode = static_cast<uint16_t>(event.keyCode);
            if (const InputManager* input = GetInputManagerPtr(); input != nullptr && screen != nullptr)
                key.mousePosition = Vector2f(input->GetMousePosition()[0], static_cast<float>(screen->GetHeight()) - input->GetMousePosition()[1]);
            gui->QueueEvent(key);
        }
        // Typing happens on the press alone; acting on the release too would delete or confirm
        // twice per key stroke.
        if (event.down && event.keyCode == kBackspaceKey)
            UIKeyboardDeleteBackward();
        else if (event.down && event.keyCode == kReturnKey)
            UIKeyboardPressReturn();
    }
}

void ScriptedInput::Start(InputScript&& script)
{
    // A second Start replaces the running replay, including its cursor and the fingers it held
    // down.
    delete s_Replay;
    s_Replay = new Replay();
    s_Replay->script = std::move(script);
    for (const InputScriptEvent& event : s_Replay->script.events)
    {
        if (event.kind == InputScriptEvent::kScreenshot)
            s_Replay->screenshots.insert(event.frame);
        else if (event.kind == InputScriptEvent::kQuit)
            s_Replay->endFrame = std::min(s_Replay->endFrame, event.frame);
    }
}

bool ScriptedInput::IsActive()
{
    return s_Replay != nullptr;
}

void ScriptedInput::PostTouches(int frame)
{
    // Touches are taken only from the cursor on: if a key of this frame comes first, the touches
    // behind it wait for DeliverInput, which keeps the script's order.
    if (s_Replay != nullptr)
        HandOnTouches(frame, true);
}

void ScriptedInput::DeliverInput(int frame)
{
    if (s_Replay == nullptr)
        return;
    std::vector<InputScriptEvent>& events = s_Replay->script.events;
    while (s_Replay->next < events.size() && events[s_Replay->next].frame <= frame)
    {
        const InputScriptEvent& event = events[s_Replay->next];
        // An event whose frame was skipped is dropped and not replayed late.
        if (event.frame < frame)
        {
            Report(event, FormatString("frame %d has passed (this is frame %d)", event.frame, frame));
            ++s_Replay->next;
            continue;
        }
        if (IsTouch(event))
        {
            // HandOnTouches moves the cursor itself, past the whole run of touches, so it must not
            // be advanced again here.
            HandOnTouches(frame, false);
            continue;
        }
        if (event.kind == InputScriptEvent::kKey)
            DeliverKey(event);
        else if (event.kind == InputScriptEvent::kText)
        {
            if (!UIKeyboardIsVisible())
                Report(event, "the on-screen keyboard is hidden, so the text reaches nothing");
            UIKeyboardInsertText(event.text.c_str());
        }
        // Screenshot and quit events need no action here and are merely stepped over, as Start has
        // already collected them.
        ++s_Replay->next;
    }
}

bool ScriptedInput::WantsScreenshot(int frame)
{
    return s_Replay != nullptr && s_Replay->screenshots.count(frame) != 0;
}

bool ScriptedInput::EndsAfter(int frame)
{
    // Compared with >= so the run still ends when the quit frame itself was skipped; a screenshot
    // needs its exact frame.
    return s_Replay != nullptr && frame >= s_Replay->endFrame;
}
