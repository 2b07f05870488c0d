#pragma once
// A fixture for the GUI and event bindings: the engine module loaded, the global GUI state made
// (and removed again when the test made it), an event inside the root clip, and helpers that
// make the managed GUI objects the bindings take.
#include "tests/Runtime/ExportGenerated/BindingsProbeTest.h"

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <string>
#include <vector>

class GUIBindingsTest : public BindingsProbeTest
{
protected:
    void SetUp() override
    {
        BindingsProbeTest::SetUp();
        // Every test starts on a fresh state (outside OnGUI, no windows, no tooltip ...), whatever
        // an earlier test of the process left; a state that was there stays, renewed, after it.
        m_MadeState = GetGUIStatePtr() == nullptr;
        GUIState::Cleanup();
        GUIState::Create();
        state = &GetGUIState();
        state->GetEvent().type = InputEvent::kLayout;
        state->GetEvent().mousePosition = Vector2f(5, 5);
        GUIClip::BeginOnGUI(*state);
    }

    void TearDown() override
    {
        GetGUIIDState().hotControl = 0;
        // A test may have made a script-side record (the master event) current: a state that
        // stays gets its own back. (A test that took the state down leaves none.)
        if (state != nullptr)
            state->SetEvent(nullptr);
        if (m_MadeState)
            GUIState::Cleanup();
        BindingsProbeTest::TearDown();
    }

    // A managed object of an engine-module class; construct: its parameterless constructor runs.
    MonoObject* NewEngineObject(const char* className, bool construct = true)
    {
        MonoObject* object = mono_object_new(mono_domain_get(), EngineClass(className));
        if (construct && object != nullptr)
            mono_runtime_object_init(object);
        return object;
    }

    void SetStringField(MonoObject* object, const char* field, const char* text)
    {
        MonoString* value = text != nullptr ? ScriptingStringNew(text) : nullptr;
        mono_field_set_value(object, mono_class_get_field_from_name(mono_object_get_class(object), field), value);
    }

    MonoObject* NewContent(const char* text, const char* tooltip)
    {
        MonoObject* content = NewEngineObject("GUIContent");
        SetStringField(content, "m_Text", text);
        SetStringField(content, "m_Tooltip", tooltip);
        return content;
    }

    // A managed GUIStyle with its engine record.
    MonoObject* NewStyle() { return NewEngineObject("GUIStyle"); }

    // The engine record a managed style or event keeps in m_Ptr.
    static void* NativeStylePointer(MonoObject* object)
    {
        void* pointer = nullptr;
        mono_field_get_value(object, mono_class_get_field_from_name(mono_object_get_class(object), "m_Ptr"), &pointer);
        return pointer;
    }

    // Runs a static method of the tests' managed module; its exception lands in `raised`.
    MonoObject* Probe(const char* className, const char* method, void** arguments = nullptr, int count = 0)
    {
        MonoObject* result = InvokeTestStatic(className, method, arguments, count);
        if (result != nullptr && mono_class_is_subclass_of(mono_object_get_class(result), mono_get_exception_class(), false))
        {
            raised = DescribeManagedException(result);
            return nullptr;
        }
        raised.clear();
        return result;
    }

    static std::string StringOrNull(MonoObject* text)
    {
        return text != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(text)) : std::string("<null>");
    }
    int32_t IntResult(MonoObject* boxed)
    {
        EXPECT_NE(boxed, nullptr) << raised;
        return boxed != nullptr ? *static_cast<int32_t*>(mono_object_unbox(boxed)) : -12345;
    }
    bool BoolResult(MonoObject* boxed)
    {
        EXPECT_NE(boxed, nullptr) << raised;
        return boxed != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(boxed)) != 0;
    }

    // GUI.DoWindow (no function or skin, force-rect on) from compiled code: the answered rect;
    // what it raised lands in `raised`.
    std::vector<float> DoWindow(int id, const std::vector<float>& rect, MonoObject* title, MonoObject* style)
    {
        MonoArray* result = Floats(4);
        int32_t windowID = id;
        void* arguments[] = {&windowID, Floats({rect[0], rect[1], rect[2], rect[3]}), title, style, result};
        Probe("GUIBindingsProbe", "DoWindow", arguments, 5);
        return Read(result);
    }
    // GUILayoutUtility.Internal_GetWindowRect.
    std::vector<float> WindowRect(int id)
    {
        MonoArray* result = Floats(4);
        int32_t windowID = id;
        void* arguments[] = {&windowID, result};
        Probe("GUIBindingsProbe", "GetWindowRect", arguments, 2);
        return Read(result);
    }

    GUIState* state = nullptr;

private:
    bool m_MadeState = false;
};

// The same inside an OnGUI call: the master event is the GUI state's current event, as the
// engine makes it before every delivery, the OnGUI depth is 1, and skins made with new get their
// engine object through the script of their class.
class InsideOnGUITest : public GUIBindingsTest
{
protected:
    void SetUp() override
    {
        GUIBindingsTest::SetUp();
        Call("Event", "Internal_MakeMasterEventCurrent");
        ASSERT_EQ(raised, "");
        m_DepthBefore = state->onGUIDepth;
        state->onGUIDepth = 1;
        m_SkinScript = MonoScript::CreateForClass(EngineClass("GUISkin"));
        ASSERT_NE(m_SkinScript, nullptr);
    }

    void TearDown() override
    {
        if (m_SkinScript != nullptr)
            DestroyObjectWithChecks(m_SkinScript);
        state->onGUIDepth = m_DepthBefore;
        GUIBindingsTest::TearDown();
    }

private:
    int m_DepthBefore = 0;
    MonoScript* m_SkinScript = nullptr;
};

// The same with a graphics device (a null one when none is present), so that drawing reaches
// the GUI's draw observer, and events delivered one by one as the engine delivers them to an
// OnGUI call.
class OnGUIEventTest : public InsideOnGUITest
{
protected:
    void SetUp() override
    {
        InsideOnGUITest::SetUp();
        if (HasFatalFailure())
            return;
        if (!IsGfxDevicePresent())
        {
            SetGfxDevice(&m_Device);
            m_OwnDevice = true;
        }
    }

    void TearDown() override
    {
        if (m_OwnDevice)
            SetGfxDevice(nullptr);
        m_OwnDevice = false;
        InsideOnGUITest::TearDown();
    }

    // One event (type, mouse position in screen space) with the call made inside the bracket the
    // engine puts around an OnGUI call; the call's result.
    template<class Call>
    MonoObject* DeliverEvent(int type, float x, float y, Call call)
    {
        InputEvent& event = state->GetEvent();
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.delta = Vector2f(0, 0);
        GUIClip::BeginOnGUI(*state);
        state->BeginOnGUI(list);
        MonoObject* result = call();
        state->EndOnGUI();
        GUIClip::EndOnGUI(*state);
        return result;
    }

    BehaviourGUIState list;

private:
    GfxDeviceNull m_Device;
    bool m_OwnDevice = false;
};
