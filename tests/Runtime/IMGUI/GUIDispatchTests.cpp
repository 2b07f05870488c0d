// Delivery of queued events and repaints to real OnGUI script components: the tests' scripts
// (tests/Runtime/Mono/Managed/GUIDispatchProbe.cs) run in the embedded runtime through the
// scripting bridge's GUI callbacks, which a recording double wraps to see the order of calls.
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIEventManager.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/GameObjectUtility/UserAuthorizationManager.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Checks which scripts and windows receive an event, in what order, and what then becomes of the
// mouse-used flag and keyboard focus. The fixture swaps in a callback table that passes calls on
// to the real one, and its OnGUI entry also writes a trace. It can register a window after each
// OnGUI call and run an action once inside a named script's call. A test queues events, processes
// them or repaints, then compares the trace, where the number after the @ is the event type: 0
// press, 1 release, 4 key press, 7 repaint, 8 layout.
InputEvent MakeEvent(int type, float x = 10.0f, float y = 10.0f)
{
    InputEvent event;
    event.type = type;
    // The default (10, 10) lies inside the window at (0, 0, 100, 100) that many tests add and
    // outside the one at (500, 500).
    event.mousePosition = Vector2f(x, y);
    event.pressure = 1.0f;
    event.clickCount = 1;
    return event;
}

InputEvent KeyDown(uint16_t character, uint32_t modifiers)
{
    InputEvent event = MakeEvent(InputEvent::kKeyDown);
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

class GUIDispatchTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        if (HasFatalFailure())
            return;
        GUIEventManager::Create();
        // Set before the callbacks are swapped, because the static recorders find the running test
        // and the real callbacks through it.
        s_Test = this;
        m_Real = GetGUIScriptCallbacks();
        ASSERT_NE(m_Real, nullptr);
        SetGUIScriptCallbacks(&kRecording);
        SetGUIWindowCallbacks(&kWindowDriver);
    }

    void TearDown() override
    {
        // The base teardown runs while the recorders, the real callbacks and the manager are all
        // in place, so whatever it calls through them still finds them. m_Real is null when SetUp
        // stopped early, and then there is nothing to restore.
        ScriptComponentTest::TearDown();
        SetGUIWindowCallbacks(nullptr);
        if (m_Real != nullptr)
            SetGUIScriptCallbacks(m_Real);
        s_Test = nullptr;
        GUIEventManager::Cleanup();
    }

    // A script component of the probe class on a game object of that name.
    MonoBehaviour* AddProbe(const char* name, bool useLayout = true, const char* className = "GUIDispatchProbe")
    {
        MonoBehaviour* probe = AddScript(NewGameObject(name), className);
        if (probe != nullptr)
            probe->SetUseGUILayout(useLayout);
        return probe;
    }

    // Writes the managed field in place, bypassing script code. The field must be a 32-bit integer
    // under exactly this name, because the value is copied as raw bytes from the address passed.
    static void SetField(MonoBehaviour* probe, const char* field, int32_t value)
    {
        MonoObject* instance = probe->GetInstance();
        mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), field), &value);
    }
    static int32_t GetField(MonoBehaviour* probe, const char* field)
    {
        MonoObject* instance = probe->GetInstance();
        int32_t value = 0;
        mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), field), &value);
        return value;
    }

    void Queue(const InputEvent& event) { GetGUIEventManager().QueueEvent(event); }
    void Process() { GetGUIEventManager().ProcessQueuedEvents(); }
    void Repaint() { GetGUIEventManager().Repaint(); }

    // Every OnGUI call from now on registers window 7 at rect, whose function is the script
    // itself; the window pass shows in the trace by the window's calls.
    void AddWindowAt(const Rectf& rect)
    {
        m_HasWindow = true;
        m_WindowRect = rect;
    }

    // The calls since the last read: "name@type" for OnGUI calls, "Win@type" for the calls of
    // the window's function.
    std::string TakeTrace()
    {
        std::string joined;
        for (const std::string& entry : m_Trace)
            joined += (joined.empty() ? "" : ",") + entry;
        m_Trace.clear();
        return joined;
    }

    // Runs once inside the next OnGUI call of the named script.
    void DuringCallOf(const std::string& name, std::function<void()> action)
    {
        m_ActionTarget = name;
        m_Action = std::move(action);
    }

private:
    // The callback table holds plain function pointers, hence static. The trace entry is written
    // before the script runs, so it shows the event type as delivered, even if the script then
    // uses the event.
    static bool RecordDoGUI(Behaviour& behaviour, int layoutType, int skinMode)
    {
        GUIDispatchTest* test = s_Test;
        std::string name = static_cast<MonoBehaviour&>(behaviour).GetName();
        test->m_Trace.push_back(name + "@" + std::to_string(GetGUIState().GetEvent().type));
        if (test->m_Action && test->m_ActionTarget == name)
        {
            // Moved out and cleared before it runs, so it happens once even if the action leads to
            // another call of the same script. A moved-from function has no guaranteed state,
            // which is why the member is set to null as well.
            std::function<void()> action = std::move(test->m_Action);
            test->m_Action = nullptr;
            action();
        }
        const bool used = test->m_Real->doGUI(behaviour, layoutType, skinMode);
        if (test->m_HasWindow)
        {
            GUIContent title;
            // Registered after the script's own OnGUI and with the same ID for every script, so
            // with two scripts a pass still shows one Win entry. The script's instance serves as
            // the function, which CallWindow only checks for null.
            GUIWindows::DoWindow(GetGUIState(), 7, test->m_WindowRect, static_cast<MonoBehaviour&>(behaviour).GetInstance(), title,
                                 nullptr, nullptr, false);
        }
        return used;
    }
    static void RecordMasterEvent() { s_Test->m_Real->makeMasterEventCurrent(); }
    static bool RecordUsesLayout(Behaviour& behaviour) { return s_Test->m_Real->getUseGUILayout(behaviour); }
    static BehaviourGUIState& RecordState(Behaviour& behaviour) { return s_Test->m_Real->getGUIState(behaviour); }
    static void CallWindow(ScriptingObjectPtr function, int id, ScriptingObjectPtr, bool, float, float, ScriptingObjectPtr)
    {
        EXPECT_NE(function, nullptr);
        EXPECT_EQ(id, 7);
        s_Test->m_Trace.push_back("Win@" + std::to_string(GetGUIState().GetEvent().type));
    }

    static inline GUIDispatchTest* s_Test = nullptr;
    // The entries are matched to the table's members by position, so their order must follow the
    // declaration of GUIScriptCallbacks.
    static constexpr GUIScriptCallbacks kRecording = {&RecordMasterEvent, &RecordUsesLayout, &RecordDoGUI, &RecordState};
    static constexpr GUIWindowCallbacks kWindowDriver = {&CallWindow, nullptr};
    const GUIScriptCallbacks* m_Real = nullptr;
    bool m_HasWindow = false;
    Rectf m_WindowRect{0, 0, 0, 0};
    std::vector<std::string> m_Trace;
    std::string m_ActionTarget;
    std::function<void()> m_Action;
};

TEST_F(GUIDispatchTest, DefaultDepth_ScriptsGetEventsAfterTheWindows_AndTheWindowsPaintLast)
{
    ASSERT_NE(AddProbe("A"), nullptr);
    ASSERT_NE(AddProbe("B"), nullptr);
    // A window under the mouse: the press goes to it before the scripts.
    AddWindowAt(Rectf(0, 0, 100, 100));
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    // The layout pass goes in list order with the windows last. A depth that is not set counts as
    // 1, so the windows come with A, the first script, and get the press ahead of it.
    EXPECT_EQ(TakeTrace(), "A@8,B@8,Win@8,Win@0,A@0,B@0");
    Repaint();
    // After the same layout pass the paint order is the event order reversed: whoever gets a press
    // first is painted last, on top.
    EXPECT_EQ(TakeTrace(), "A@8,B@8,Win@8,B@7,A@7,Win@7");
}

TEST_F(GUIDispatchTest, DepthMinusOne_TheScriptGetsEventsBeforeTheWindowsAndPaintsAfterThem)
{
    MonoBehaviour* front = AddProbe("Front");
    MonoBehaviour* low = AddProbe("Low");
    ASSERT_NE(front, nullptr);
    ASSERT_NE(low, nullptr);
    MonoBehaviour* back = AddProbe("Back");
    ASSERT_NE(back, nullptr);
    // List order Front, Low, Back; by the depth of the layout pass Front (-1), Low (0), Back (1):
    // the windows come with Back, the first script of depth 1 or more.
    SetField(front, "depth", -1);
    SetField(low, "depth", 0);
    AddWindowAt(Rectf(0, 0, 100, 100));
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    // After the layout pass in list order, the press follows depth: Front (-1), Low (0), then the
    // windows just before Back (1). The repaint below reverses this to Back, windows, Low, Front.
    EXPECT_EQ(TakeTrace(), "Front@8,Low@8,Back@8,Win@8,Front@0,Low@0,Win@0,Back@0");
    Repaint();
    EXPECT_EQ(TakeTrace(), "Front@8,Low@8,Back@8,Win@8,Back@7,Win@7,Low@7,Front@7");

    // Without a script of depth 1 or more the windows come with the last one: Low (-2),
    // Front (-1), Back (0).
    SetField(low, "depth", -2);
    SetField(back, "depth", 0);
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    // The layout pass still follows the list, since the depths are taken from it; the press then
    // goes by depth to Low, Front, the windows and Back.
    EXPECT_EQ(TakeTrace(), "Front@8,Low@8,Back@8,Win@8,Low@0,Front@0,Win@0,Back@0");
    Repaint();
    EXPECT_EQ(TakeTrace(), "Front@8,Low@8,Back@8,Win@8,Back@7,Win@7,Front@7,Low@7");
}

TEST_F(GUIDispatchTest, NonLayoutScriptsGetTheEventInTheCollectionPass_AndNeverTheLayoutEvent)
{
    MonoBehaviour* layout = AddProbe("L");
    MonoBehaviour* plain = AddProbe("N", false);
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(plain, nullptr);
    AddWindowAt(Rectf(0, 0, 100, 100));
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    // N needs no layout, so it gets the press while the scripts are being collected, ahead of the
    // windows and of L's layout call. On a repaint it is likewise first, and so lies under the
    // rest.
    EXPECT_EQ(TakeTrace(), "N@0,L@8,Win@8,Win@0,L@0");
    Repaint();
    EXPECT_EQ(TakeTrace(), "N@7,L@8,Win@8,L@7,Win@7");

    // A non-layout script that uses the event ends the delivery there.
    SetField(plain, "useOnType", InputEvent::kMouseDown);
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    EXPECT_EQ(TakeTrace(), "N@0,L@8,Win@8");
    EXPECT_TRUE(GetGUIEventManager().GetMouseUsed());
}

TEST_F(GUIDispatchTest, TheMouseUsedFlag_SetByUsedPressesAndReleases_ClearedByEveryRepaint)
{
    MonoBehaviour* first = AddProbe("First");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(AddProbe("Second"), nullptr);
    // A window away from the mouse: laid out and painted, never given the mouse events.
    AddWindowAt(Rectf(500, 500, 10, 10));
    struct Step
    {
        const char* name;
        int type;         // -1: a repaint
        int useOnType;
        bool mouseUsed;   // after the step
        const char* calls;
    };
    // The rows build on each other, as the flag left by one is where the next begins. The unused
    // release leaves true because the press before it set it, and the used key press comes after a
    // repaint, so that false shows it did not set the flag.
    const Step steps[] = {
        {"an unused press", InputEvent::kMouseDown, -1, false, "First@0,Second@0"},
        {"a used press stops the walk", InputEvent::kMouseDown, InputEvent::kMouseDown, true, "First@0"},
        {"an unused release keeps it", InputEvent::kMouseUp, -1, true, "First@1,Second@1"},
        {"the repaint clears it", -1, -1, false, "Second@7,First@7,Win@7"},
        {"a used key press does not set it", InputEvent::kKeyDown, InputEvent::kKeyDown, false, "First@4"},
        {"a used release", InputEvent::kMouseUp, InputEvent::kMouseUp, true, "First@1"},
        {"the next repaint clears it again", -1, -1, false, "Second@7,First@7,Win@7"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        SetField(first, "useOnType", step.useOnType);
        if (step.type < 0)
        {
            Repaint();
        }
        else
        {
            Queue(MakeEvent(step.type));
            Process();
        }
        EXPECT_EQ(GetGUIEventManager().GetMouseUsed(), step.mouseUsed);
        std::string trace = TakeTrace();
        // The layout pass is the same for every event.
        const std::string layout = "First@8,Second@8,Win@8,";
        // Checked and then cut off, so the table lists only what follows the layout pass:
        // First@8,Second@8,Win@8,First@0,Second@0 leaves First@0,Second@0.
        ASSERT_EQ(trace.compare(0, layout.size(), layout), 0) << trace;
        EXPECT_EQ(trace.substr(layout.size()), step.calls);
    }
}

TEST_F(GUIDispatchTest, APressNobodyUsesClearsKeyboardFocus_AKeyPressDoesNot_TheStateTravelsWithEachEvent)
{
    MonoBehaviour* probe = AddProbe("P");
    ASSERT_NE(probe, nullptr);
    GUIPersistentState& kept = GetGUIEventManager().GetPersistentState();
    kept.keyboardControl = 99;
    kept.namedControls = std::make_unique<NamedControlMap>();
    const NamedControlMap* names = kept.namedControls.get();
    bool movedIn = false;
    // Runs inside the script's call. By then the map has moved from the persistent state into the
    // current GUI state, leaving null behind, and it is moved back when the event is done.
    DuringCallOf("P", [&] { movedIn = GetGUIState().GetNamedControls() == names && GetGUIEventManager().GetPersistentState().namedControls == nullptr; });

    Queue(MakeEvent(InputEvent::kKeyDown));
    Process();
    EXPECT_TRUE(movedIn);
    EXPECT_EQ(GetField(probe, "seenKeyboardControl"), 99);
    // An unused key press leaves 99, and so does the used mouse press after it; only the last,
    // unused mouse press resets focus to 0.
    EXPECT_EQ(kept.keyboardControl, 99);
    EXPECT_EQ(kept.namedControls.get(), names);

    SetField(probe, "useOnType", InputEvent::kMouseDown);
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    EXPECT_EQ(kept.keyboardControl, 99);

    SetField(probe, "useOnType", -1);
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    EXPECT_EQ(kept.keyboardControl, 0);
    EXPECT_EQ(kept.namedControls.get(), names);
}

TEST_F(GUIDispatchTest, TheMouseUpAtTheLargestFloat_LeavesLaterRepaintsWithNoControlUnderTheMouse)
{
    MonoBehaviour* probe = AddProbe("P");
    ASSERT_NE(probe, nullptr);
    Queue(MakeEvent(InputEvent::kMouseUp, 20.0f, 20.0f));
    Process();
    EXPECT_EQ(GetField(probe, "seenType"), int(InputEvent::kMouseUp));

    // The touch layer's second release after a touch ends.
    Queue(MakeEvent(InputEvent::kMouseUp, FLT_MAX, FLT_MAX));
    Process();
    EXPECT_EQ(GetField(probe, "seenType"), int(InputEvent::kIgnore));   // outside every clip
    Repaint();
    EXPECT_EQ(GetField(probe, "seenType"), int(InputEvent::kRepaint));
    // The repaint keeps the mouse position of the last event, so with the largest float no control
    // lies under it.
    EXPECT_EQ(GetGUIState().GetEvent().mousePosition, Vector2f(FLT_MAX, FLT_MAX));
    EXPECT_FALSE(GetGUIState().clip.IsInsideVisibleRect(GetGUIState().GetEvent().mousePosition));
}

TEST_F(GUIDispatchTest, ScriptsAddedDuringADispatchWaitForTheNextEvent_ScriptsRemovedBeforeTheirTurnAreNotCalled)
{
    ASSERT_NE(AddProbe("A", false), nullptr);
    MonoBehaviour* removed = AddProbe("B", false);
    ASSERT_NE(removed, nullptr);
    ASSERT_NE(AddProbe("C", false), nullptr);
    DuringCallOf("A", [&] {
        // Both changes happen while the press is being delivered: B is dropped before its turn,
        // and D arrives too late for this event. That leaves A, C and D in the list, hence the
        // count of 3.
        removed->SetEnabled(false);
        AddProbe("D", false);
    });
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    EXPECT_EQ(TakeTrace(), "A@0,C@0");
    EXPECT_EQ(GetGUIEventManager().GetScriptCount(), 3);

    // D joined the list while A was back in it and C was not yet: it comes between them.
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    EXPECT_EQ(TakeTrace(), "A@0,D@0,C@0");

    // A script removing itself during its own call.
    MonoBehaviour* self = AddProbe("E", false);
    ASSERT_NE(self, nullptr);
    DuringCallOf("E", [&] { self->SetEnabled(false); });
    Queue(MakeEvent(InputEvent::kMouseDown));
    // Both events are queued before one Process call. E still shows for the press, since its entry
    // precedes the action, and is gone for the release.
    Queue(MakeEvent(InputEvent::kMouseUp));
    Process();
    EXPECT_EQ(TakeTrace(), "A@0,D@0,C@0,E@0,A@1,D@1,C@1");
}

TEST_F(GUIDispatchTest, AScriptDestroyedDuringTheDeliveryIsNotCalledAgain)
{
    ASSERT_NE(AddProbe("A"), nullptr);
    MonoBehaviour* doomed = AddProbe("B");
    ASSERT_NE(doomed, nullptr);
    ASSERT_NE(AddProbe("C"), nullptr);
    // During A's layout call B's game object goes at once: B is in the ordered list already.
    DuringCallOf("A", [&] { DestroyObjectWithChecks(doomed->GetGameObjectPtr()); });
    AddWindowAt(Rectf(0, 0, 100, 100));
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    EXPECT_EQ(TakeTrace(), "A@8,C@8,Win@8,Win@0,A@0,C@0");
    EXPECT_EQ(GetGUIEventManager().GetScriptCount(), 2);
}

TEST_F(GUIDispatchTest, WhileThePermissionDialogIsPending_OnlyItGetsEvents_WithALayoutPass)
{
    ASSERT_NE(AddProbe("Game"), nullptr);
    ASSERT_NE(Script("UserAuthorizationDialog"), nullptr);
    UserAuthorizationManager& authorization = GetUserAuthorizationManager();
    AsyncOperation* request = authorization.RequestUserAuthorization(16);
    ASSERT_TRUE(authorization.IsRequestPending());
    AddWindowAt(Rectf(0, 0, 100, 100));

    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    Repaint();
    // The dialog's game object has no name.
    EXPECT_EQ(TakeTrace(), "@8,Win@8,Win@0,@0,@8,Win@8,@7,Win@7");

    authorization.ReplyToUserAuthorizationRequest(false);
    Repaint();
    EXPECT_EQ(TakeTrace(), "Game@8,Win@8,Game@7,Win@7");
    request->Release();
}

TEST_F(GUIDispatchTest, WithoutLayoutScripts_TheWindowsAreNeitherLaidOutNorGivenEventsNorPainted)
{
    ASSERT_NE(AddProbe("N", false), nullptr);
    // The script registers a window under the mouse in every call.
    AddWindowAt(Rectf(0, 0, 100, 100));
    Queue(MakeEvent(InputEvent::kMouseDown));
    Process();
    Repaint();
    EXPECT_EQ(TakeTrace(), "N@0,N@7");
    ASSERT_NE(GetGUIEventManager().GetPersistentState().windows, nullptr);
    // The window was registered, once for two calls with the same ID, so its absence from the
    // trace comes from there being no layout script.
    EXPECT_EQ(GetGUIEventManager().GetPersistentState().windows->windows.size(), 1u);
}

TEST_F(GUIDispatchTest, TabAndShiftTabCycleKeyboardFocusAcrossTheScripts)
{
    MonoBehaviour* a = AddProbe("A");
    MonoBehaviour* b = AddProbe("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    SetField(a, "focusableControls", 2);
    SetField(b, "focusableControls", 1);
    Repaint();   // the controls get their IDs
    ASSERT_EQ(a->GetGUIState().entries.size(), 2u);
    ASSERT_EQ(b->GetGUIState().entries.size(), 1u);
    const int a1 = a->GetGUIState().entries[0].id, a2 = a->GetGUIState().entries[1].id, b1 = b->GetGUIState().entries[0].id;
    struct Step
    {
        const char* name;
        uint16_t character;
        uint32_t modifiers;
        int expected;
    };
    // Each step starts from the focus the one before left. Forward goes a1, a2, b1 and back to a1;
    // Shift-Tab from a1 gives b1 and from b1 gives a2.
    const Step steps[] = {
        {"Tab without focus", '\t', 0, a1},
        {"Tab", '\t', 0, a2},
        {"Tab to the next script", '\t', 0, b1},
        {"Tab wraps around", '\t', 0, a1},
        {"Shift-Tab wraps back", '\t', 1, b1},
        {"character 25 with Shift", 25, 1, a2},
        {"character 25 without Shift goes forward", 25, 0, b1},
        {"another key leaves focus", 'x', 0, b1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        Queue(KeyDown(step.character, step.modifiers));
        Process();
        EXPECT_EQ(GetGUIEventManager().GetPersistentState().keyboardControl, step.expected);
    }

    // A script that uses the key press keeps focus where it is.
    SetField(a, "useOnType", InputEvent::kKeyDown);
    // Focus is on b1 and an unused Tab would move it to a1, but A uses the key press, so no
    // cycling follows.
    Queue(KeyDown('\t', 0));
    Process();
    EXPECT_EQ(GetGUIEventManager().GetPersistentState().keyboardControl, b1);
}
}
