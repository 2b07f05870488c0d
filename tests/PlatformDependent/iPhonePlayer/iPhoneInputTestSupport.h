#pragma once
// A touch screen for the input tests: the view is 320 x 480 points on a 640 x 960 screen (a point
// is two pixels; view y 0 is screen y 960), with an input manager and the GUI's event queue.
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

class TouchScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        input = static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kInputManagerSlot, input);
        InitializeScreenManager();
        GetScreenManagerIPhone()->SetNativeSize(640, 960);
        GUIEventManager::Create();
        iPhoneInput::SetTouchViewSize(320.0f, 480.0f);
        iPhoneInput::Init();
    }

    void TearDown() override
    {
        iPhoneInput::Init();
        GUIEventManager::Cleanup();
        ReleaseScreenManager();
        SetGameManager(kInputManagerSlot, nullptr);
        DeleteObjectWithLabel(input);
    }

    static UITouch Finger(int id, UITouchPhase phase, float x, float y, double time = 0.0, int taps = 1)
    {
        UITouch touch;
        touch.id = id;
        touch.phase = phase;
        touch.x = touch.previousX = x;
        touch.y = touch.previousY = y;
        touch.timestamp = time;
        touch.tapCount = taps;
        return touch;
    }
    static UITouch Moved(UITouch touch, float x, float y, double time)
    {
        touch.phase = UITouchPhaseMoved;
        touch.previousX = touch.x;
        touch.previousY = touch.y;
        touch.x = x;
        touch.y = y;
        touch.timestamp = time;
        return touch;
    }

    // The reported touches, in slot order.
    static std::vector<Touch> Reported()
    {
        std::vector<Touch> touches(static_cast<size_t>(iPhoneInput::GetTouchCount()));
        for (size_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(iPhoneInput::GetTouch(static_cast<int>(i), touches[i]));
        return touches;
    }

    // The GUI events queued since the last call (then dropped from the queue's view here).
    std::vector<InputEvent> NewGUIEvents()
    {
        GUIEventManager& gui = GetGUIEventManager();
        std::vector<InputEvent> events;
        for (size_t i = m_SeenEvents; i < gui.GetQueuedEventCount(); ++i)
            events.push_back(gui.GetQueuedEvent(i));
        m_SeenEvents = gui.GetQueuedEventCount();
        return events;
    }

    // One frame: the input frame closes, then the frame's end of the input manager.
    void EndFrame()
    {
        input->EndFrame();
    }

    InputManager* input = nullptr;
    size_t m_SeenEvents = 0;
};
