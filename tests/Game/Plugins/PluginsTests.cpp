// The game's plug-in bridges (iOSPlugins, SmsBridge, and what GameSettings takes from them)
// against a double of the eight entry points (PluginDouble.c, linked into this program in place
// of the player's): Application.platform 0 calls nothing; the SMS mode from the device's
// generation; the bridge's steps frame by frame; the request slot from a worker thread.
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"
#include "Runtime/ExportGenerated/ApplicationBindings.h"
#include "Runtime/ExportGenerated/ApplicationBindingsTestHooks.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Game/Plugins/PluginDouble.h"
#include "tests/Runtime/ExportGenerated/PlayerEngineSuite.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char kSmsDevice[] = "iPhone3,1";   // generation 8: the compose sheet
const char kNoSmsDevice[] = "iPad1,1";   // generation 7

class PluginsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        ASSERT_TRUE(SharedPlayerEngine().started) << SharedPlayerEngine().printed;
        SetReportedPlatformForTests(8);
        Device(kSmsDevice);
        PluginDoubleReset();
        CallStatic(Probe(), "Setup", {});
        GetScreenManager()->SetRequestedOrientation(kUnset);
    }

    void TearDown() override
    {
        SetReportedPlatformForTests(8);
        Device(kSmsDevice);
    }

    static void Device(const char* model)
    {
        UIDeviceSetHardwareModel(model);
        ResetDeviceInformationForTests();
    }

    static MonoClass* Probe() { return ProbeClass("PluginProbe"); }

    static std::vector<std::string> Calls()
    {
        std::vector<std::string> lines;
        std::istringstream text(PluginDoubleCalls());
        std::string line;
        while (std::getline(text, line))
            lines.push_back(line);
        return lines;
    }

    static int Requested() { return GetScreenManager()->GetRequestedOrientation(); }
    static std::vector<int32_t> State() { return IntArray(CallStatic(Probe(), "State", {})); }
    static int SendSms(const char* text, const char* number)
    {
        return UnboxInt(CallStatic(Probe(), "SendSms", {NewString(text), NewString(number)}));
    }
    static void Pump() { CallStatic(Probe(), "Pump", {}); }

    static constexpr int kUnset = 77;
};
}

// Platform 0 calls no entry point and answers 0 and the game's fixed agent; another platform
// calls the SMS entry points but asks provider and agent only on the device family (8).
TEST_F(PluginsTest, WrappersCallThroughByPlatform)
{
    PluginDoubleSetUnpause(1);
    PluginDoubleSetRotation(2);
    PluginDoubleSetProvider(12);
    PluginDoubleSetAgent("shop");
    const std::vector<std::string> smsCalls = {"_SMSsend(555,hi,0)", "_Send()", "_back()", "_purchaseItem(item,user,game)"};
    const struct
    {
        int platform;
        std::vector<std::string> answers;   // Unpause, CheckRotation, GetProvider, GetAgent
        std::vector<std::string> extraCalls;
        bool smsCalled;
    } cases[] = {
        {0, {"0", "0", "0", "0"}, {}, false},
        {1, {"1", "2", "0", "0"}, {"_unpause()", "_checkRotation()"}, true},
        {8, {"1", "2", "12", "shop"}, {"_getAgent()", "_unpause()", "_checkRotation()", "_getProvider()"}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.platform);
        SetReportedPlatformForTests(c.platform);
        PluginDoubleClearCalls();
        EXPECT_EQ(StringArray(CallStatic(Probe(), "Wrappers", {})), c.answers);
        std::vector<std::string> expected = c.smsCalled ? smsCalls : std::vector<std::string>{};
        expected.insert(expected.end(), c.extraCalls.begin(), c.extraCalls.end());
        EXPECT_EQ(Calls(), expected);
    }
}

// The generation's name is the decimal text of the device generation; only generation 8 on a
// logical screen below 1024 x 768 gets a mode (the compose sheet).
TEST_F(PluginsTest, TheSmsModeComesFromTheGenerationAndTheScreen)
{
    const struct
    {
        const char* model;
        int width, height;
        std::vector<std::string> expected;   // mode, generation name
    } cases[] = {
        {"iPhone3,1", 960, 640, {"0", "8"}},   {"iPhone3,1", 1023, 768, {"0", "8"}}, {"iPhone3,1", 1024, 768, {"-1", "8"}},
        {"iPhone3,1", 2048, 1536, {"-1", "8"}}, {"iPhone1,1", 480, 320, {"-1", "1"}}, {"iPhone4,1", 960, 640, {"-1", "11"}},
        {"iPad1,1", 1024, 768, {"-1", "7"}},   {"iPod4,1", 960, 640, {"-1", "9"}},   {"Unknown9,9", 960, 640, {"-1", "0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
        Device(c.model);
        int width = c.width, height = c.height;
        EXPECT_EQ(StringArray(CallStatic(Probe(), "DetectDevice", {&width, &height})), c.expected);
    }
    EXPECT_TRUE(Calls().empty()) << "detecting the device calls no entry point";
}

// Without a mode the send answers -1 and changes nothing; with one it prepares the plug-in's
// view and lets the screen follow the device.
TEST_F(PluginsTest, SendingChoosesTheModeOrDoesNothing)
{
    Device(kNoSmsDevice);
    EXPECT_EQ(SendSms("hello", "555"), -1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(State(), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(Requested(), kUnset);

    Device(kSmsDevice);
    EXPECT_EQ(SendSms("hello", "555"), 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"_SMSsend(555,hello,0)"});
    EXPECT_EQ(State(), (std::vector<int32_t>{1, 1, 0, 0}));
    EXPECT_EQ(Requested(), 5);
}

// While waiting for the sheet each frame follows the device: codes 1, -1, 0, 2, 3 give the
// orientations 3, 1, 5, 4, 2.
TEST_F(PluginsTest, TheScreenFollowsTheDeviceWhileWaitingForTheSheet)
{
    const struct
    {
        int code;
        int orientation;
    } cases[] = {{1, 3}, {-1, 1}, {0, 5}, {2, 4}, {3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        CallStatic(Probe(), "Setup", {});
        ASSERT_EQ(SendSms("t", "1"), 0);
        GetScreenManager()->SetRequestedOrientation(kUnset);
        PluginDoubleSetRotation(c.code);
        Pump();
        EXPECT_EQ(Requested(), c.orientation);
    }
}

// The sheet comes on the sixth frame after the send; once the plug-in reports it finished,
// five frames in landscape, then the view goes, once.
TEST_F(PluginsTest, TheSheetOnTheSixthFrameThenFiveLandscapeFramesThenBack)
{
    ASSERT_EQ(SendSms("t", "1"), 0);
    PluginDoubleSetRotation(-1);
    for (int frame = 1; frame <= 6; ++frame)
    {
        SCOPED_TRACE(frame);
        PluginDoubleClearCalls();
        Pump();
        const std::vector<std::string> calls = Calls();
        const bool sent = std::find(calls.begin(), calls.end(), "_Send()") != calls.end();
        EXPECT_EQ(sent, frame == 6);
        EXPECT_EQ(Requested(), 1);
    }
    EXPECT_EQ(State(), (std::vector<int32_t>{1, 0, 0, 0}));

    Pump();   // the sheet is up, not finished: the restore keeps polling
    EXPECT_EQ(Calls().back(), "_unpause()");
    PluginDoubleSetUnpause(1);
    for (int frame = 1; frame <= 6; ++frame)
    {
        SCOPED_TRACE(frame);
        GetScreenManager()->SetRequestedOrientation(kUnset);
        PluginDoubleClearCalls();
        Pump();
        EXPECT_EQ(Requested(), 3);
        const std::vector<std::string> expected =
            frame < 6 ? std::vector<std::string>{"_unpause()"} : std::vector<std::string>{"_unpause()", "_back()"};
        EXPECT_EQ(Calls(), expected);
    }
    EXPECT_EQ(State(), (std::vector<int32_t>{0, 0, 0, 0}));
    PluginDoubleClearCalls();
    Pump();
    EXPECT_TRUE(Calls().empty()) << "nothing more once the view is gone";
}

// A worker thread's send goes through the slot: the pump sends it on the main thread and the
// worker gets the mode.
TEST_F(PluginsTest, AWorkerSendsThroughTheSlot)
{
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Probe(), "FromWorker", {NewString("from worker"), NewString("777")})), (std::vector<int32_t>{0, 0}));
    // The pumps after the send run the screen restore's steps too.
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "_SMSsend(777,from worker,0)");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "_SMSsend(777,from worker,0)"), 1);
    EXPECT_TRUE(log.Contains("SMS request done after"));
    CallStatic(Probe(), "Setup", {});
    Device(kNoSmsDevice);
    PluginDoubleClearCalls();
    EXPECT_EQ(IntArray(CallStatic(Probe(), "FromWorker", {NewString("none"), NewString("777")})), (std::vector<int32_t>{-1, 0}));
    EXPECT_TRUE(Calls().empty());
}

// The first worker's send is done (the compose sheet, 0), and a second worker sends before the
// first has looked at the slot again, served once the screen is too big for SMS (-1): the second
// waits until the first has taken its answer, and each gets its own.
TEST_F(PluginsTest, EachWorkerGetsTheModeOfItsOwnSend)
{
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Probe(), "ServedInTurn", {NewString("777")})), (std::vector<int32_t>{0, -1, 0}));
    EXPECT_EQ(log.CountContaining("SMS request done after"), 2u);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "_SMSsend(777,first,0)"), 1);
}

// The settings take the provider and the agent from the plug-in and log them; a null agent
// stays null.
TEST_F(PluginsTest, SettingsTakeTheProviderAndAgentFromThePlugIn)
{
    PluginDoubleSetProvider(12);
    PluginDoubleSetAgent("shop");
    LogCapture log;
    EXPECT_EQ(StringArray(CallStatic(Probe(), "Settings", {})), (std::vector<std::string>{"12", "shop", "instance"}));
    EXPECT_TRUE(log.Contains("Provider 12, agent shop"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"_getProvider()", "_getAgent()"}));
    SetReportedPlatformForTests(0);
    PluginDoubleClearCalls();
    EXPECT_EQ(StringArray(CallStatic(Probe(), "Settings", {})), (std::vector<std::string>{"0", "0", "instance"}));
    EXPECT_TRUE(Calls().empty());
}

// A number holding the marker is cut to its first 6 characters; -1 runs the failure action,
// any mode the success action; without actions the controller's message box is asked for.
TEST_F(PluginsTest, TheConfiguredSmsCutsMarkedNumbersAndReportsTheOutcome)
{
    const struct
    {
        const char* name;
        const char* model;
        const char* number;
        const char* outcome;
        std::vector<std::string> calls;
    } cases[] = {
        {"marked number", kSmsDevice, "555123#99", "sent", {"_SMSsend(555123,body,0)"}},
        {"plain number", kSmsDevice, "5551234567", "sent", {"_SMSsend(5551234567,body,0)"}},
        {"no SMS on the device", kNoSmsDevice, "555123#99", "failed", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallStatic(Probe(), "Setup", {});
        Device(c.model);
        PluginDoubleClearCalls();
        MonoBoolean withActions = 1;
        MonoObject* outcome = CallStatic(Probe(), "SendConfigured", {NewString("body"), NewString(c.number), &withActions});
        EXPECT_EQ(outcome != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(outcome)) : "", c.outcome);
        EXPECT_EQ(Calls(), c.calls);
    }
}

// Without an action for the outcome the controller's message box tells the player.
TEST_F(PluginsTest, TheConfiguredSmsWithoutActionsShowsItsOutcomeInTheMessageBox)
{
    const struct
    {
        const char* name;
        const char* model;
        const char* shown;
    } cases[] = {
        {"sent", kSmsDevice, "box: The message was sent"},
        {"no SMS on the device", kNoSmsDevice, "box: The message could not be sent"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallStatic(Probe(), "Setup", {});
        Device(c.model);
        MonoBoolean withActions = 0;
        std::string raised;
        MonoObject* shown = CallStatic(Probe(), "SendConfigured", {NewString("body"), NewString("5551234567"), &withActions}, &raised);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(shown != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(shown)) : "", c.shown);
    }
}
