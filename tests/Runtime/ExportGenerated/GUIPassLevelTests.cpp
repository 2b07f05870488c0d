// A full GUI pass in the player: a level the data builder writes holds one OnGUI script, the
// player loop's GUI events run it through DoGUI, and the managed pass around it installs the
// built-in default skin, ends quietly on the exit exception and logs a plain exception.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/ExportGenerated/GUIBindings.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/PlayerEngineSuite.h"
#include "tests/Runtime/ExportGenerated/ScriptLevel.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/Scripts/ScriptDataBuilder.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

using namespace DataBuilder;

namespace
{
class GUIPassLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedPlayerEngine().started) << SharedPlayerEngine().printed;
        ASSERT_TRUE(SharedPlayerEngine().loaded);
    }

    // The script's mode for the next passes, its records cleared.
    static void Steer(int mode)
    {
        void* arguments[] = {&mode};
        InvokeTestStatic("GUIPassBehaviour", "Reset", arguments, 1);
    }
    static MonoObject* Record(const char* getter) { return InvokeTestStatic("GUIPassBehaviour", getter, nullptr, 0); }
    static int Passes() { return *static_cast<int32_t*>(mono_object_unbox(Record("Passes"))); }
    static bool Flag(const char* getter) { return *static_cast<MonoBoolean*>(mono_object_unbox(Record(getter))) != 0; }
};
}

TEST_F(GUIPassLevelTest, AnOnGUIScriptRunsFullPassesThroughThePlayerLoop)
{
    enum { kRecord = 0, kExit = 1, kRaise = 2, kOwnSkin = 3 };
    Steer(kOwnSkin);
    LoadScriptLevel("guipass-level", "GUIPassBehaviour", "GUI pass");
    GameObject* holder = FindLevelObject("GUI pass");
    ASSERT_NE(holder, nullptr);
    PlayerLoop();
    ASSERT_GT(Passes(), 0) << "the player's GUI events reach the script";

    // The script installed a skin of its own; every pass starts with the built-in default skin
    // again (its font none: the GUI draws with the built-in font), the changed flag cleared.
    Steer(kRecord);
    LogCapture quiet;
    PlayerLoop();
    ASSERT_GT(Passes(), 0);
    Object* builtinSkin = GetBuiltinResourceManager().GetResource(ClassID(MonoBehaviour), "GameSkin/GameSkin.guiskin");
    ASSERT_NE(builtinSkin, nullptr);
    EXPECT_EQ(Record("SeenSkin"), GetScriptingWrapper(builtinSkin));
    EXPECT_FALSE(Flag("SeenChanged"));
    EXPECT_EQ(GUIStyle::GetDefaultFont(), GUIStyle::GetBuiltinDefaultFont());
    EXPECT_EQ(quiet.Count(), 0u) << quiet.Entries()[0].message;

    // ExitGUI ends each pass at once and quietly; each pass is left through the managed end.
    Steer(kExit);
    const int exitsBefore = GetGUIPassExitCount();
    PlayerLoop();
    EXPECT_GT(Passes(), 0);
    EXPECT_FALSE(Flag("RanPastExit"));
    EXPECT_GE(GetGUIPassExitCount() - exitsBefore, Passes());
    EXPECT_EQ(quiet.Count(), 0u) << quiet.Entries()[0].message;

    // A plain exception is logged, once per pass.
    Steer(kRaise);
    LogCapture log;
    PlayerLoop();
    const int passes = Passes();
    EXPECT_GT(passes, 0);
    EXPECT_EQ(log.CountContaining("the GUI pass probe raised"), static_cast<size_t>(passes));

    DestroyObjectWithChecks(holder);
}
