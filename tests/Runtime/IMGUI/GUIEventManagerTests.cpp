#include "Runtime/IMGUI/GUIEventManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/ManualClock.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{
// Fields not named here keep their InputEvent defaults, so a test that needs a key sets keycode
// and character itself.
InputEvent MakeEvent(int type, float x, float y, int button = 0)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.button = button;
    return event;
}

// The manager and its GUI state, with a script side that only records what each delivery
// started with (no script is in the list, so nothing more is called).
class GUIEventManagerTest : public ::testing::Test
{
protected:
    // The fixture pointer is stored before the callbacks go in, because OnDelivery dereferences it
    // without a check.
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GUIEventManager::Create();
        s_Test = this;
        m_Installed = GetGUIScriptCallbacks();
        SetGUIScriptCallbacks(&kRecording);
    }

    // The earlier callbacks go back first, so that nothing can reach OnDelivery once the fixture
    // pointer is null.
    void TearDown() override
    {
        SetGUIScriptCallbacks(m_Installed);
        s_Test = nullptr;
        GUIEventManager::Cleanup();
    }

    GUIEventManager& Manager() { return GetGUIEventManager(); }

    // The callback table takes a plain function, which has no `this`, so the running fixture is
    // reached through s_Test.
    static void OnDelivery()
    {
        ++s_Test->deliveries;
        if (s_Test->queueDuringDelivery != nullptr)
        {
            InputEvent* queued = s_Test->queueDuringDelivery;
            // Cleared before queueing, so the event goes in once. Left set, each delivery would
            // queue another event and ProcessQueuedEvents, which also delivers late arrivals,
            // would not end.
            s_Test->queueDuringDelivery = nullptr;
            GetGUIEventManager().QueueEvent(*queued);
        }
    }

    int deliveries = 0;
    // Not owned: the event must live until the first delivery, which copies it into the queue and
    // resets this pointer.
    InputEvent* queueDuringDelivery = nullptr;

private:
    static inline GUIEventManagerTest* s_Test = nullptr;
    static constexpr GUIScriptCallbacks kRecording = {&GUIEventManagerTest::OnDelivery, nullptr, nullptr, nullptr};
    const GUIScriptCallbacks* m_Installed = nullptr;
};

TEST_F(GUIEventManagerTest, MouseMovesOnlyUpdateTheLastEvent_IgnoredEventsAreDropped)
{
    Manager().QueueEvent(MakeEvent(InputEvent::kMouseMove, 3.0f, 4.0f));
    EXPECT_EQ(Manager().GetQueuedEventCount(), 0u);
    EXPECT_EQ(Manager().GetLastEvent().mousePosition, Vector2f(3.0f, 4.0f));

    // The position (9, 9) differs from the one before, so the check below would notice if a
    // dropped event still touched the last event.
    Manager().QueueEvent(MakeEvent(InputEvent::kIgnore, 9.0f, 9.0f));
    EXPECT_EQ(Manager().GetQueuedEventCount(), 0u);
    EXPECT_EQ(Manager().GetLastEvent().mousePosition, Vector2f(3.0f, 4.0f));

    Manager().QueueEvent(MakeEvent(InputEvent::kMouseDrag, 5.0f, 6.0f));
    EXPECT_EQ(Manager().GetQueuedEventCount(), 1u);
    EXPECT_EQ(Manager().GetLastEvent().type, int(InputEvent::kMouseDrag));

    // The move's position shows up in the next repaint.
    Manager().QueueEvent(MakeEvent(InputEvent::kMouseMove, 7.0f, 8.0f));
    Manager().Repaint();
    EXPECT_EQ(GetGUIState().GetEvent().type, int(InputEvent::kRepaint));
    EXPECT_EQ(GetGUIState().GetEvent().mousePosition, Vector2f(7.0f, 8.0f));
    // Repaint delivers at once and leaves the queue alone: the drag from above is still waiting.
    EXPECT_EQ(Manager().GetQueuedEventCount(), 1u);
}

TEST_F(GUIEventManagerTest, ARepaintBeforeAnyEventIsAtTheOrigin)
{
    Manager().Repaint();
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(GetGUIState().GetEvent().type, int(InputEvent::kRepaint));
    EXPECT_EQ(GetGUIState().GetEvent().mousePosition, Vector2f(0.0f, 0.0f));
    // The last event itself stays as it was.
    EXPECT_EQ(Manager().GetLastEvent().type, 0);
}

// A repaint after a key-down is at the key's position, but it is no key event: its key code and
// character are 0 (scripts that read the current event's key code in every event of the frame
// would otherwise see the key go down twice).
TEST_F(GUIEventManagerTest, ARepaintAfterAKeyDownCarriesNoKey)
{
    InputEvent key = MakeEvent(InputEvent::kKeyDown, 5.0f, 6.0f);
    key.keycode = 13;
    key.character = '\n';
    Manager().QueueEvent(key);
    Manager().Repaint();
    EXPECT_EQ(GetGUIState().GetEvent().type, int(InputEvent::kRepaint));
    EXPECT_EQ(GetGUIState().GetEvent().mousePosition, Vector2f(5.0f, 6.0f));
    EXPECT_EQ(GetGUIState().GetEvent().keycode, 0);
    EXPECT_EQ(GetGUIState().GetEvent().character, 0);
    // The queued key-down keeps its key.
    EXPECT_EQ(Manager().GetLastEvent().keycode, 13);
}

// Button n owns bit n of a 32-bit mask. With 0 and 31 held the mask is 0x1 + 0x80000000 =
// 0x80000001, and numbers outside 0 to 31 must leave it there.
TEST_F(GUIEventManagerTest, TheButtonMaskFollowsPressesAndReleases_Buttons32AndAboveChangeNothing)
{
    struct Step
    {
        const char* name;
        int type;
        int button;
        uint32_t mask;
    };
    // The steps share one manager, so each mask builds on the rows before it and the order
    // matters. The drag row carries a button that was never pressed, to show that only presses and
    // releases count.
    const Step steps[] = {
        {"press 0", InputEvent::kMouseDown, 0, 0x1u},
        {"press 31", InputEvent::kMouseDown, 31, 0x80000001u},
        {"press 32", InputEvent::kMouseDown, 32, 0x80000001u},
        {"press 40", InputEvent::kMouseDown, 40, 0x80000001u},
        {"press -1", InputEvent::kMouseDown, -1, 0x80000001u},
        {"release 32", InputEvent::kMouseUp, 32, 0x80000001u},
        {"drag with 5", InputEvent::kMouseDrag, 5, 0x80000001u},
        {"release 0", InputEvent::kMouseUp, 0, 0x80000000u},
        {"release 31", InputEvent::kMouseUp, 31, 0x0u},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        Manager().QueueEvent(MakeEvent(step.type, 1.0f, 1.0f, step.button));
        EXPECT_EQ(Manager().GetMouseButtonMask(), step.mask);
    }
}

TEST_F(GUIEventManagerTest, PressesReleasesAndKeyDownsStampTheLastInputTime)
{
    ManualClock clock;
    // The input time is taken from the time manager, so a real one is put in its slot for this
    // test, running on the manual clock.
    TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kTimeManagerSlot, time);
    struct Step
    {
        const char* name;
        int type;
        bool stamps;
    };
    const Step steps[] = {
        {"mouse down", InputEvent::kMouseDown, true},
        {"mouse drag", InputEvent::kMouseDrag, false},
        {"mouse up", InputEvent::kMouseUp, true},
        {"key down", InputEvent::kKeyDown, true},
        {"key up", InputEvent::kKeyUp, false},
        {"scroll wheel", InputEvent::kScrollWheel, false},
        {"mouse move", InputEvent::kMouseMove, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // Moving the clock before each event makes the current time differ from the last stamp;
        // otherwise a stamping and a non-stamping event would look the same.
        clock.Advance(2.0);
        const float before = Manager().GetLastInputEventTime();
        Manager().QueueEvent(MakeEvent(step.type, 0.0f, 0.0f));
        const float now = static_cast<float>(time->GetRealtimeSinceStartup());
        // Exact float comparison works here because the clock does not move between the event and
        // the reading.
        EXPECT_EQ(Manager().GetLastInputEventTime(), step.stamps ? now : before);
    }
    // The slot is emptied before the object is deleted, so the table does not hold a dangling
    // pointer.
    SetGameManager(kTimeManagerSlot, nullptr);
    DeleteObjectWithLabel(time);
}

// Two events are queued up front and a third arrives during the first delivery. It joins the end
// of the queue, so the order is mouse down, mouse up, key down, which makes three deliveries in
// one call.
TEST_F(GUIEventManagerTest, QueuedEventsAreDeliveredInOrderOnce_EventsQueuedMeanwhileInTheSameCall)
{
    Manager().QueueEvent(MakeEvent(InputEvent::kMouseDown, 1.0f, 1.0f));
    Manager().QueueEvent(MakeEvent(InputEvent::kMouseUp, 2.0f, 2.0f));
    InputEvent late = MakeEvent(InputEvent::kKeyDown, 3.0f, 3.0f);
    queueDuringDelivery = &late;
    Manager().ProcessQueuedEvents();
    EXPECT_EQ(deliveries, 3);
    EXPECT_EQ(Manager().GetQueuedEventCount(), 0u);
    // The last delivered event was the one queued during the first delivery.
    EXPECT_EQ(GetGUIState().GetEvent().type, int(InputEvent::kKeyDown));

    // The queue is empty now, so a second call delivers nothing and the count stays at 3.
    Manager().ProcessQueuedEvents();
    EXPECT_EQ(deliveries, 3);
}

TEST_F(GUIEventManagerTest, WithoutScriptsTheMouseUsedFlagClearsAndThePersistentStateStaysWithTheManager)
{
    Manager().GetPersistentState().keyboardControl = 17;
    Manager().GetPersistentState().namedControls = std::make_unique<NamedControlMap>();
    // The address is kept to show that the map is moved to the GUI state and back, not rebuilt.
    const NamedControlMap* names = Manager().GetPersistentState().namedControls.get();
    Manager().QueueEvent(MakeEvent(InputEvent::kMouseDown, FLT_MAX, FLT_MAX));
    Manager().ProcessQueuedEvents();
    EXPECT_FALSE(Manager().GetMouseUsed());
    EXPECT_EQ(Manager().GetPersistentState().keyboardControl, 17);
    EXPECT_EQ(Manager().GetPersistentState().namedControls.get(), names);
    // After processing, the map belongs to the manager again and the GUI state holds none.
    EXPECT_EQ(GetGUIState().GetNamedControls(), nullptr);
}

TEST_F(GUIEventManagerTest, WithoutAScriptSideTheStateDeliversIntoItsOwnRecord)
{
    // The script side's master event record, as Event.Internal_MakeMasterEventCurrent sets it;
    // once the script side is gone (its records may be freed) the state no longer writes it.
    InputEvent scriptRecord;
    GetGUIState().SetEvent(&scriptRecord);
    // Must come after SetEvent: removing the callbacks is what makes the state let go of the
    // script's record.
    SetGUIScriptCallbacks(nullptr);
    Manager().Repaint();
    // The type is still the one a new InputEvent starts with, so the repaint was not written here.
    EXPECT_EQ(scriptRecord.type, int(InputEvent::kIgnore));
    EXPECT_NE(&GetGUIState().GetEvent(), &scriptRecord);
    EXPECT_EQ(GetGUIState().GetEvent().type, int(InputEvent::kRepaint));
}
}
