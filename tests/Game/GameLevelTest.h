#pragma once
// The game's code in the player's engine: a level of the tests' own holds one of the probes'
// behaviours (GameTestScripts), loaded once per test program; the engine draws on an OpenGL ES
// 2.0 pbuffer (Mesa) and its screenshots are read back.
#include "tests/Game/GameTestModule.h"
#include "tests/Runtime/ExportGenerated/PlayerPbufferTest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

class GameLevelTest : public PlayerPbufferTest
{
protected:
    // The runtime and the engine started, then the level named `level` of a game object named
    // `object` with GameTests.<behaviour> (and the further components) loaded, the first time a
    // test asks for it; then the game's statics as the game starts (ResetGameStatics).
    void SetUpLevel(const char* level, const char* behaviour, const char* object, std::initializer_list<int> components = {})
    {
        EnsureGameTestRuntime();
        PlayerPbufferTest::SetUp();
        if (HasFatalFailure())
            return;
        static std::set<std::string> s_Loaded;
        if (s_Loaded.insert(level).second)
            LoadScriptLevel(level, ProbeClass(behaviour), object, components);
        ResetGameStatics();
    }
};
