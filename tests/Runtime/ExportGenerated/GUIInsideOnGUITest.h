#pragma once
// The GUI bindings' fixture as inside an OnGUI call: the master event made the current event,
// the OnGUI depth 1 (so that GUI.skin and the controls may be used), and the skin class's script,
// through which skins made with new get their engine object.
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"

#include <gtest/gtest.h>

class GUIInsideOnGUITest : public GUIBindingsTest
{
protected:
    void SetUp() override
    {
        GUIBindingsTest::SetUp();
        // The master event becomes the GUI state's current event, as the engine makes it
        // before every delivery.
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
