// GameSettings in the player's engine: the initial table with the server endpoint as a
// setting (127.0.0.1, port 19128), the plug-in's provider and agent (the player's own entry
// points: provider 0 and agent "0" without bundle files), and links: only http and https
// addresses reach Application.OpenURL. WebDownload over a loopback HTTP server.
#include "PlatformDependent/iPhonePlayer/SystemServices.h"
#include "PlatformDependent/iPhonePlayer/SystemServicesTestHooks.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Runtime/ExportGenerated/PlayerPbufferTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingHttpServer.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
class SettingsTest : public PlayerPbufferTest
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        PlayerPbufferTest::SetUp();
    }
    static MonoClass* Probe() { return ProbeClass("SettingsProbe"); }
};
}

TEST_F(SettingsTest, TheInitialTableHasOneServerOnPort19128)
{
    LogCapture log;
    EXPECT_EQ(StringArray(CallStatic(Probe(), "Initial", {})),
              (std::vector<std::string>{"GameMode=8", "FixedHost=127.0.0.1", "FixedPort=19128", "UseFixedServer=False", "StoredOption1=False",
                                        "StoredOption3=False", "channels=1/1/1", "groups=1/1/1", "servers=1/1", "server=127.0.0.1:19128",
                                        "serverTexts=2", "fixedTexts=2/2/2/2", "ProviderId=0", "Agent=0", "DeviceVariant=0",
                                        "PendingTargetId=0", "objects=True/True/True"}));
    EXPECT_TRUE(log.Contains("Provider 0, agent 0")) << "the settings log the provider and the agent";
}

// The address is server data: only web addresses go to the system's opener, any case of the
// scheme; everything else is refused with a log line.
TEST_F(SettingsTest, OnlyHttpAndHttpsLinksAreOpened)
{
    const struct
    {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://example.org/page", true}, {"https://example.org/a?b=c", true}, {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"sms:12345", false}, {"", false},
        {" http://example.org", false}, {"httpx://example.org", false}, {"http:", false}, {"ftp://example.org", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        ClearOpenedURLsForTests();
        LogCapture log;
        CallStatic(Probe(), "OpenUrl", {NewString(c.url)});
        EXPECT_EQ(GetOpenedURLsForTests(), c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(log.Contains("Link refused"), !c.opened);
    }
    ClearOpenedURLsForTests();
    CallStatic(Probe(), "OpenUrl", {nullptr});
    EXPECT_TRUE(GetOpenedURLsForTests().empty());
}

namespace
{
// Polls the download once per step until it is no longer pending; false after the bound.
bool PollUntilDelivered()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (*static_cast<MonoBoolean*>(mono_object_unbox(CallStatic(ProbeClass("SettingsProbe"), "Poll", {}))) != 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
}

// A body with no error reaches the listener as text; an HTTP error or a refused connection
// gives the listener "".
TEST_F(SettingsTest, DownloadsDeliverTheirTextOrNothingOnAnError)
{
    RecordingHttpServer server([](const RecordedHttpRequest& request) {
        if (request.target == "/missing")
            return RecordingHttpServer::Response(404, "Not Found", "no such page");
        return RecordingHttpServer::Response(200, "OK", "caf\xc3\xa9 list", {"Content-Type: text/plain; charset=utf-8"});
    });
    const struct
    {
        const char* name;
        std::string url;
        std::string delivered;
    } cases[] = {
        {"a page", server.Url("/news"), "caf\xc3\xa9 list"},
        {"an HTTP error", server.Url("/missing"), ""},
        {"a refused connection", "http://127.0.0.1:1/", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoBoolean toSecond = 0;
        CallStatic(Probe(), "Start", {NewString(c.url), &toSecond});
        ASSERT_TRUE(PollUntilDelivered());
        EXPECT_EQ(StringArray(CallStatic(Probe(), "Received", {})), (std::vector<std::string>{c.delivered, "-", "1"}));
    }
}

// A second start replaces a download still running (an error line): only the second
// listener hears of its download.
TEST_F(SettingsTest, ASecondStartReplacesTheFirstWhoseListenerIsNeverCalled)
{
    RecordingHttpServer server([](const RecordedHttpRequest& request) {
        if (request.target == "/slow")
            return RecordingHttpServer::kStall;
        return RecordingHttpServer::Response(200, "OK", "second");
    });
    MonoBoolean first = 0, second = 1;
    CallStatic(Probe(), "Start", {NewString(server.Url("/slow")), &first});
    ASSERT_TRUE(server.WaitForRequests(1));
    LogCapture log;
    CallStatic(Probe(), "Start", {NewString(server.Url("/fast")), &second});
    EXPECT_TRUE(log.Contains("replaced"));
    ASSERT_TRUE(PollUntilDelivered());
    EXPECT_EQ(StringArray(CallStatic(Probe(), "Received", {})), (std::vector<std::string>{"", "second", "0"}));
}
