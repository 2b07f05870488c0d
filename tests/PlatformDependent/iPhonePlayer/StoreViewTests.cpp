// The purchase plug-in: the receipt's Base64 and the verification request against a loopback
// purchase server (its exact target, no body, no headers of ours), the server's replies and the
// failures that must never read as verified, the failure table of the purchase flow (alerts and
// log lines), and that no log line or alert carries the receipt, the user name or the URL.
#include "PlatformDependent/iPhonePlayer/GamePlugins.h"
#include "PlatformDependent/iPhonePlayer/PurchaseVerification.h"
#include "PlatformDependent/iPhonePlayer/StoreView.h"

#include "Platform/StoreKit/SKPaymentQueue.h"
#include "Platform/UIKit/UIAlertView.h"
#include "Platform/UIKit/UILabel.h"
#include "tests/PlatformDependent/iPhonePlayer/PluginViewFixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingHttpServer.h"
#include "tests/Support/SelfSignedTlsServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
    // Each alert the player can see, as "title / message / button".
    const char kComplete[] = "Complete purchase / If you don't see item purchase, please log out and log in again to update your account info! / Ok";
    // Expected both for a number other than zero and for no usable answer at all. The player
    // cannot tell the two apart; only the log differs.
    const char kVerifyError[] = "Verify error / Your purchase is complete, but we can't Verify this, please contact support for help! / Ok";
    const char kProhibited[] = "Prohibited / Parental Control is enabled, cannot make a purchase! / Ok";
    const char kNotAvailable[] = "Not Available / No products to purchase / Ok";
    const char kPurchaseError[] = "Purchase Error / please try again later! / Ok";
    // A receipt whose Base64 holds "+", "/" and "=": bytes fb ff fe -> "+//+", fb f0 -> "+/A=".
    const std::vector<uint8_t> kReceipt = {0xfb, 0xff, 0xfe, 0xfb, 0xf0};
    // Written out, not computed with EncodeReceiptBase64: a computed value would follow an error
    // in the encoder, and ExpectNothingSecret would then search for the wrong text.
    const char kReceiptBase64[] = "+//++/A=";
    // Sent raw, the "&" would end the value at "a user" and add a parameter name=x. Encoded it has
    // to arrive as a%20user%26name%3Dx.
    const char kUser[] = "a user&name=x";
    const char kGame[] = "game/7";

    // The error code keeps its default, since only the state and the receipt matter to the tests
    // that use this.
    SKPaymentTransaction Purchased(const std::vector<uint8_t>& receipt)
    {
        SKPaymentTransaction transaction;
        transaction.state = SKPaymentTransactionStatePurchased;
        transaction.transactionReceipt = receipt;
        return transaction;
    }

    // A TCP socket bound to a free loopback port (-1 when none could be bound); its port in port.
    int BoundLoopbackSocket(int& port)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the structure leaves sin_port at 0, which makes bind pick a free port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The order matters: only after bind does getsockname report the port the system chose. A
        // failure at one step skips the following ones.
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            // When socket itself failed there is no descriptor to close; after the other two
            // failures there is one, and it would leak.
            if (fd >= 0)
                close(fd);
            port = 0;
            return -1;
        }
        port = ntohs(address.sin_port);
        // The socket is bound but not listening, and the caller has to close it. A test that wants
        // connections accepted into a backlog calls listen itself.
        return fd;
    }

    // A loopback port with nothing listening (bound, then closed).
    int ClosedPort()
    {
        int port = 0;
        const int fd = BoundLoopbackSocket(port);
        // Closing gives the port back, so a connection to it is refused as long as nothing else
        // binds it. If no socket could be bound, the result is 0.
        if (fd >= 0)
            close(fd);
        return port;
    }

    // The store's queued answers, the shown alerts and the purchase server's address live outside
    // the fixture object, so they outlast a test unless they are reset. Tests that loop over a
    // table also reset the store and the alerts for each row.
    class StoreViewTest : public PluginViewFixture
    {
    protected:
        void SetUp() override
        {
            PluginViewFixture::SetUp();
            SKReset();
            UIAlertViewClearShown();
            // With an empty address a purchase ends in the "not set" warning, so a test that wants
            // a verdict must set its own server first.
            SetPurchaseServer("");
        }
        void TearDown() override
        {
            SKReset();
            SetPurchaseServer("");
            PluginViewFixture::TearDown();
        }

        // Flattens each alert into the form of the constants above, so a single comparison checks
        // the texts, the number of alerts and their order.
        std::vector<std::string> Alerts() const
        {
            std::vector<std::string> alerts;
            for (const UIAlertViewRecord& alert : UIAlertViewGetShown())
                alerts.push_back(alert.title + " / " + alert.message + " / " + alert.button);
            return alerts;
        }

        // Neither the log nor an alert carries the receipt, the user name or the request URL.
        void ExpectNothingSecret(const LogCapture& log, const std::string& url)
        {
            // Both forms are searched because a leaked URL holds the encoded one: "+//++/A="
            // appears there as %2B%2F%2F%2B%2B%2FA%3D. The url must not be empty, since find
            // reports an empty text at position 0 and the alert check would fail.
            for (const std::string& secret : {std::string(kReceiptBase64), PercentEncodeQueryValue(kReceiptBase64), std::string(kUser),
                                              PercentEncodeQueryValue(kUser), url})
            {
                EXPECT_FALSE(log.Contains(secret)) << secret;
                for (const UIAlertViewRecord& alert : UIAlertViewGetShown())
                    EXPECT_EQ((alert.title + alert.message).find(secret), std::string::npos) << secret;
            }
        }
    };
}

TEST(PurchaseReceiptTest, Base64PadsToFourCharacters)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* encoded;
    };
    const Case cases[] = {
        {{}, ""},
        {{'M'}, "TQ=="},
        {{'M', 'a'}, "TWE="},
        {{'M', 'a', 'n'}, "TWFu"},
        {{0xfb, 0xff, 0xfe, 0xfb, 0xf0}, "+//++/A="},
        {{0, 0, 0, 0}, "AAAAAA=="},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.encoded);
        // For the empty row data() may be null, so the encoder has to cope with that when the size
        // is 0. The row of four zero bytes shows that the size, not a terminator, ends the input.
        const std::string encoded = EncodeReceiptBase64(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(encoded, c.encoded);
        // Each started group of three bytes gives four characters: 5 bytes give (5 + 2) / 3 * 4 =
        // 8, and 0 bytes give 2 / 3 * 4 = 0 in integer division.
        EXPECT_EQ(encoded.size(), (c.bytes.size() + 2) / 3 * 4);
    }
}

TEST(PurchaseReceiptTest, QueryValuesKeepOnlyTheUnreservedCharacters)
{
    EXPECT_EQ(PercentEncodeQueryValue("azAZ09-._~"), "azAZ09-._~");
    // A space becomes %20 and not "+", the hex digits are upper case, and a character of two UTF-8
    // bytes gives two escapes, one for each byte.
    EXPECT_EQ(PercentEncodeQueryValue("+/= &%?#\xc3\xbc"), "%2B%2F%3D%20%26%25%3F%23%C3%BC");
}

TEST(PurchaseReceiptTest, OnlyAStatus200WithTheNumberZeroVerifies)
{
    struct Case
    {
        long status;
        const char* body;
        VerificationReply reply;
    };
    // The whole leading number counts, not its first character: "00" is zero and "12" is not. Text
    // after the number is ignored, as in "0 ok", while "-" has no digits and is no number. A
    // status other than 200 wins over a body of "0".
    const Case cases[] = {
        {200, "0", VerificationReply::kVerified},        {200, " 0\n", VerificationReply::kVerified},
        {200, "00", VerificationReply::kVerified},       {200, "0 ok", VerificationReply::kVerified},
        {200, "1", VerificationReply::kNotVerified},     {200, "-1", VerificationReply::kNotVerified},
        {200, "12", VerificationReply::kNotVerified},    {200, "", VerificationReply::kNotANumber},
        {200, "ok", VerificationReply::kNotANumber},     {200, "-", VerificationReply::kNotANumber},
        {500, "0", VerificationReply::kBadStatus},       {302, "0", VerificationReply::kBadStatus},
        {0, "0", VerificationReply::kBadStatus},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.status) + " '" + c.body + "'");
        EXPECT_EQ(ReadVerificationReply(c.status, c.body), c.reply);
    }
}

// The request as the server sees it: exactly the target with the four values percent-encoded,
// a GET with no body and no headers beyond the transport's own.
TEST(PurchaseReceiptTest, TheRequestCarriesTheFourValuesEncoded)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", "0"); });
    const std::string base = server.Url("");
    EXPECT_TRUE(VerifyPurchaseReceipt(base, kReceipt, "0", kUser, kGame));
    // An assertion that stops the test, because the next line would index an empty list if no
    // request had arrived.
    ASSERT_EQ(server.Requests().size(), 1u);
    const RecordedHttpRequest request = server.Requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/sms/inapp.php?receipt=%2B%2F%2F%2B%2B%2FA%3D&sandbox=0&user=a%20user%26name%3Dx&gameid=game%2F7");
    EXPECT_EQ(request.body, "");
    // Only Host is let through, so even an Accept or User-Agent header added by the transport
    // fails the test.
    for (const auto& header : request.headers)
        EXPECT_TRUE(header.first == "Host") << "an extra header: " << header.first;
}

// A server that takes the connection and never answers must not hold the calling (main) thread:
// the request ends at its time limit, not verified, with one warning.
TEST(PurchaseReceiptTest, AServerThatNeverAnswersEndsAtTheTimeLimit)
{
    int port = 0;
    const int listener = BoundLoopbackSocket(port);
    ASSERT_GE(listener, 0);
    // The system completes the handshake for a listening socket even though accept is never
    // called. Connecting therefore succeeds, and it is the wait for the reply that runs into the
    // limit.
    ASSERT_EQ(listen(listener, 4), 0);   // connections wait in the backlog, never accepted
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    LogCapture log;
    // A steady clock, so a change of the system time during the wait cannot distort the measured
    // duration.
    const auto start = std::chrono::steady_clock::now();
    // The last argument is the limit in seconds, kept at 1 so that the test stays short.
    EXPECT_FALSE(VerifyPurchaseReceipt(base, kReceipt, "0", kUser, kGame, 1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(listener);
    // The lower bound shows that the request really waited and did not fail at once, with a little
    // slack for timer precision. The upper bound is wide so that a slow machine still passes.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 30.0) << "the request did not end at its time limit";
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Purchase verification failed: Timeout was reached.");
    EXPECT_GT(kPurchaseVerificationTimeLimitSeconds, 0) << "0 would mean no limit";
}

TEST_F(StoreViewTest, TheServersAnswerDecidesTheAlert)
{
    struct Case
    {
        const char* name;
        std::string response;
        const char* alert;
        bool logged;   // a failure to get the server's verdict is logged once; the verdict itself not
    };
    const Case cases[] = {
        {"0", RecordingHttpServer::Response(200, "OK", "0"), kComplete, false},
        {"1", RecordingHttpServer::Response(200, "OK", "1"), kVerifyError, false},
        {"-1", RecordingHttpServer::Response(200, "OK", "-1"), kVerifyError, false},
        {"12", RecordingHttpServer::Response(200, "OK", "12"), kVerifyError, false},
        {"empty", RecordingHttpServer::Response(200, "OK", ""), kVerifyError, true},
        {"not a number", RecordingHttpServer::Response(200, "OK", "yes"), kVerifyError, true},
        {"status 500 with 0", RecordingHttpServer::Response(500, "Internal Server Error", "0"), kVerifyError, true},
        {"a redirect", "redirect", kVerifyError, true},
        {"closed without an answer", "", kVerifyError, true},
    };
    // A copy, because the redirect row's response is filled in below and the table is const.
    for (Case c : cases)
    {
        SCOPED_TRACE(c.name);
        SKReset();
        UIAlertViewClearShown();
        // A redirect leads to "/elsewhere", which would verify: it must not be followed.
        RecordingHttpServer server([&](const RecordedHttpRequest& request) {
            // The handler holds c by reference and reads the response only when a request comes,
            // so it sends the redirect that is built after the server has started.
            return request.target == "/elsewhere" ? RecordingHttpServer::Response(200, "OK", "0") : c.response;
        });
        // The Location needs the server's own address, which is known only once it runs; until
        // then the table holds a placeholder word. The body is "0" on purpose, so only the status
        // keeps this reply from counting as verified.
        if (c.response == "redirect")
            c.response = RecordingHttpServer::Response(302, "Found", "0", {"Location: " + server.Url("/elsewhere")});
        SetPurchaseServer(server.Url(""));
        // The fields are whether the request failed, its error text and the products found. Both
        // answers are queued before the purchase starts, so the whole flow, up to the alert, runs
        // inside _purchaseItem.
        SKQueueProductsAnswer(SKProductsAnswer{false, "", {"coins"}});
        SKQueuePaymentAnswer({Purchased(kReceipt)});
        LogCapture log;
        _purchaseItem("coins", kUser, kGame);
        EXPECT_EQ(Alerts(), std::vector<std::string>{c.alert});
        // The transaction is finished whatever the verdict, also when verification failed.
        EXPECT_EQ(SKFinishedTransactionCount(), 1);
        // Following the redirect would show up here as a second request.
        ASSERT_EQ(server.Requests().size(), 1u);
        ExpectNothingSecret(log, server.Url(server.Requests()[0].target));
        ExpectGameViewsBack(true);
        EXPECT_TRUE(UIApplicationIsStatusBarHidden());
        EXPECT_EQ(log.Count(), c.logged ? 1u : 0u);
    }
}

TEST_F(StoreViewTest, WithoutAServerOrConnectionThePurchaseIsNotVerified)
{
    // Declared before the table, which takes its address, and kept for the whole test so that its
    // flag can be read after the loop.
    SelfSignedTlsServer tls;
    struct Case
    {
        const char* name;
        std::string base;
        const char* line;
    };
    const Case cases[] = {
        {"no setting", "", "The purchase server's address is not set (the player's -purchase-server option)"},
        {"nothing listening", "http://127.0.0.1:" + std::to_string(ClosedPort()), "Purchase verification failed: "},
        {"a certificate failure", tls.Base(), "Purchase verification failed: SSL peer certificate"},
        {"another scheme", "ftp://127.0.0.1:" + std::to_string(ClosedPort()), "Purchase verification failed: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SKReset();
        UIAlertViewClearShown();
        SetPurchaseServer(c.base);
        SKQueueProductsAnswer(SKProductsAnswer{false, "", {"coins"}});
        SKQueuePaymentAnswer({Purchased(kReceipt)});
        LogCapture log;
        _purchaseItem("coins", kUser, kGame);
        EXPECT_EQ(Alerts(), std::vector<std::string>{kVerifyError});
        ASSERT_EQ(log.Count(), 1u);
        // Only the start of the line is compared, because what follows comes from the transport
        // and differs with the kind of failure.
        EXPECT_EQ(log.Entries()[0].message.find(c.line), 0u) << log.Entries()[0].message;
        // There is no recorded request to take the URL from, so it is rebuilt from the same values
        // the purchase used.
        ExpectNothingSecret(log, BuildVerificationUrl(c.base, kReceiptBase64, "0", kUser, kGame));
        ExpectGameViewsBack(true);
    }
    // The alert and the log line alone would not prove this: the certificate has to be refused
    // before the request is written.
    EXPECT_FALSE(tls.requestReceived.load()) << "the receipt never reached the untrusted server";
}

// The purchase flow's failure table: what the player sees and what is logged, each path ending
// with the game's views back.
TEST_F(StoreViewTest, EachFailureShowsItsAlertAndLogsItsLine)
{
    SKPaymentTransaction failed;
    failed.state = SKPaymentTransactionStateFailed;
    failed.errorCode = 0;
    // Copied so that only the error code differs: the player gets the same alert, but nothing is
    // logged.
    SKPaymentTransaction cancelled = failed;
    cancelled.errorCode = SKErrorPaymentCancelled;
    SKPaymentTransaction restored;
    restored.state = SKPaymentTransactionStateRestored;
    // Keeps the state a new transaction starts with. Its row delivers two transactions and expects
    // one to be finished, so this one must be left alone.
    SKPaymentTransaction purchasing;
    struct Case
    {
        const char* name;
        bool canPay;
        SKProductsAnswer products;
        std::vector<SKPaymentTransaction> transactions;   // empty: no payment expected
        std::vector<std::string> alerts;
        std::vector<std::string> lines;
        int finished;
    };
    const Case cases[] = {
        {"payments not allowed", false, {}, {}, {kProhibited}, {}, 0},
        {"no product", true, {false, "", {}}, {}, {kNotAvailable}, {}, 0},
        {"products request failed", true, {true, "The network is down", {}}, {}, {}, {"Failed to connect with error: The network is down"}, 0},
        {"payment failed", true, {false, "", {"coins"}}, {failed}, {kPurchaseError}, {"Error payment cancelled"}, 1},
        {"payment cancelled by the player", true, {false, "", {"coins"}}, {cancelled}, {kPurchaseError}, {}, 1},
        {"restored", true, {false, "", {"coins"}}, {restored}, {}, {}, 1},
        {"purchasing, then restored", true, {false, "", {"coins"}}, {purchasing, restored}, {}, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SKReset();
        UIAlertViewClearShown();
        SKSetCanMakePayments(c.canPay);
        SKQueueProductsAnswer(c.products);
        if (!c.transactions.empty())
            SKQueuePaymentAnswer(c.transactions);
        LogCapture log;
        _purchaseItem("coins", kUser, kGame);
        EXPECT_EQ(Alerts(), c.alerts);
        std::vector<std::string> lines;
        for (const CapturedLog& entry : log.Entries())
            lines.push_back(entry.message);
        // The full list is compared, so an unexpected line fails too. No server is set in this
        // test, and a stray attempt at verification would add the warning about the missing
        // address.
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(SKFinishedTransactionCount(), c.finished);
        // Counts payments, not transaction updates: the row with two updates still has one
        // payment, and the rows that stop earlier have none.
        EXPECT_EQ(SKPaymentCount(), c.transactions.empty() ? 0 : 1);
        EXPECT_EQ(SKWaitingRequestCount(), 0);
        ExpectGameViewsBack(true);
        EXPECT_TRUE(UIApplicationIsStatusBarHidden());
    }
}

TEST_F(StoreViewTest, WhileTheStoreAnswersThePleaseWaitViewCoversTheGame)
{
    // With no answer queued the call returns while the request is still open, which leaves the
    // waiting state in place for the checks below.
    _purchaseItem("coins", nullptr, kGame);   // the products request waits for its answer
    EXPECT_EQ(SKLastProductsRequestIdentifiers(), std::vector<std::string>{"coins"});
    ASSERT_EQ(m_Window->GetSubviews().size(), 3u);
    // The last subview is drawn on top, so this is what makes the view cover the game.
    EXPECT_EQ(m_Window->GetSubviews().back(), GetStoreView().GetView());
    EXPECT_TRUE(m_First->hidden);
    EXPECT_FALSE(UIApplicationIsStatusBarHidden());
    ASSERT_NE(GetStoreView().GetStatusLabel(), nullptr);
    EXPECT_EQ(GetStoreView().GetStatusLabel()->text, "please wait!");
    EXPECT_FALSE(GetStoreView().ShouldAutorotateToInterfaceOrientation(2));
    EXPECT_TRUE(GetStoreView().ShouldAutorotateToInterfaceOrientation(3));

    // A null user name is sent as "nil".
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", "0"); });
    // Set only after the purchase has begun, so the address has to be read when the receipt is
    // verified, not when the purchase starts.
    SetPurchaseServer(server.Url(""));
    // Queued before the products answer, because that answer resumes the waiting request and the
    // flow goes straight on to the payment.
    SKQueuePaymentAnswer({Purchased({1})});
    SKQueueProductsAnswer(SKProductsAnswer{false, "", {"coins"}});
    EXPECT_EQ(Alerts(), std::vector<std::string>{kComplete});
    ASSERT_EQ(server.Requests().size(), 1u);
    // The text includes the start of the next parameter, so a longer value that merely begins with
    // "nil" does not match.
    EXPECT_NE(server.Requests()[0].target.find("&user=nil&gameid="), std::string::npos) << server.Requests()[0].target;
    ExpectGameViewsBack(true);
}
