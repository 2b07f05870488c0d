// An in-app purchase in the running player: the script double calls the game's purchase entry
// point, the StoreKit stand-in answers from its script (one product, a purchased transaction),
// the receipt goes to a loopback purchase server named by -purchase-server, and the console shows
// the alert of the server's verdict; the game's views are back afterwards. Without the option
// (the game's setting is empty) the purchase cannot be verified. Nothing the player prints or
// logs carries the receipt, the user name or the request URL.
#include "tests/Integration/PlayerProcess.h"
#include "tests/Support/RecordingHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
using namespace player_process;

const char kReceiptBase64[] = "Chss";   // the script's receipt bytes 0a 1b 2c
const char kVerified[] = "Alert: Complete purchase | If you don't see item purchase, please log out and log in again to update your account info! | [Ok]";
const char kNotVerified[] = "Alert: Verify error | Your purchase is complete, but we can't Verify this, please contact support for help! | [Ok]";
}

TEST(PlayerPurchaseTest, TheServersVerdictIsShownAndTheGameViewsComeBack)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kWithoutGame));
    TempFolder home;
    const std::string storeScript = home / "storekit.txt";
    const std::string script = home / "script.txt";
    std::ofstream(script) << "2 print-views\n3 purchase coins|a user&co|game7\n4 print-views\n";

    struct Case
    {
        const char* name;
        const char* reply;   // null: no -purchase-server option
        const char* alert;
    };
    const Case cases[] = {
        {"the server answers 0", "0", kVerified},
        {"the server answers 1", "1", kNotVerified},
        {"no purchase server set", nullptr, kNotVerified},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::ofstream(storeScript) << "products coins\npayment purchasing purchased=0a1b2c\n";
        RecordingHttpServer server([&](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", c.reply != nullptr ? c.reply : ""); });
        const std::string options = std::string("-frames 6") + (c.reply != nullptr ? " -purchase-server " + server.Url("") : "");
        const RunResult run = RunPlayer(options, bundle.Player(),
                                        "MIREL_TEST_SCRIPT=" + script + " MIREL_STOREKIT_SCRIPT=" + storeScript + " XDG_DATA_HOME=" + home.Path());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.alert), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Alert: "), run.output.rfind("Alert: ")) << "one alert";
        // The game's views: as many after as before, none hidden, the restored ones tagged.
        const size_t before = run.output.find("[script] 2 views ");
        ASSERT_NE(before, std::string::npos) << run.output;
        const std::string count = run.output.substr(before + 17, run.output.find(' ', before + 17) - before - 17);
        EXPECT_NE(run.output.find("[script] 2 views " + count + " hidden 0 tagged 0"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("[script] 4 views " + count + " hidden 0 tagged " + count), std::string::npos) << run.output;
        for (const std::string& secret : {std::string(kReceiptBase64), std::string("a user"), std::string("a%20user"), server.Url("/sms")})
            EXPECT_EQ(run.output.find(secret), std::string::npos) << secret;
        if (c.reply == nullptr)
        {
            EXPECT_TRUE(server.Requests().empty());
            EXPECT_NE(run.output.find("The purchase server's address is not set (the player's -purchase-server option)"), std::string::npos)
                << run.output;
            continue;
        }
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].target, "/sms/inapp.php?receipt=Chss&sandbox=0&user=a%20user%26co&gameid=game7");
    }
}
