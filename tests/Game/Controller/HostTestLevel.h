#pragma once
// The game's behaviour in the player's engine: a level of the tests' own holds GameTests.HostProbe
// (ScriptHost with a line per GUI event that reported a press or release, and the recording
// screen as the current screen) on a game object with a camera and an audio source; the engine
// draws on an OpenGL ES 2.0 pbuffer of 320 x 240. The level is loaded once per test program; the
// log lines of its first frame (the start hook) are kept.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Runtime/ExportGenerated/PlayerPbufferTest.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

class HostLevelTest : public PlayerPbufferTest
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        PlayerPbufferTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!s_Loaded)
        {
            s_Loaded = true;
            LogCapture log;
            LoadScriptLevel("gamehost", ProbeClass("HostProbe"), kHostObjectName, {ClassID(Camera), ClassID(AudioSource)});
            for (const CapturedLog& entry : log.Entries())
                StartLines().push_back(entry.message);
        }
        else
            CallStatic(ProbeClass("HostProbe"), "Restart", {});
        CallStatic(Probe(), "Reset", {});
    }

    static MonoClass* Probe() { return ProbeClass("ControllerProbe"); }

    // The log of the level's first frame, in order.
    static std::vector<std::string>& StartLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    static constexpr const char* kHostObjectName = "GameAudio";
    static inline bool s_Loaded = false;
};
