// The in-app purchase stand-in: requests meet answers queued before or after them, in order;
// payments reach every observer once; and the answers' script, whose bad lines queue nothing and
// are reported by number only.
#include "Platform/StoreKit/SKPaymentQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // One object stands in as both the products delegate and the payment observer. It turns each
    // callback into one line of text in order of arrival, so a test can compare a whole run with a
    // single vector.
    struct RecordingDelegate : SKProductsRequestDelegate, SKPaymentTransactionObserver
    {
        std::vector<std::string> events;

        void ProductsRequestDidReceiveResponse(const std::vector<std::string>& products) override
        {
            std::string line = "products";
            for (const std::string& product : products)
                line += " " + product;
            events.push_back(line);
        }
        void RequestDidFinish() override { events.push_back("finished"); }
        void RequestDidFailWithError(const std::string& description) override { events.push_back("error " + description); }
        void PaymentQueueUpdatedTransactions(const std::vector<SKPaymentTransaction>& transactions) override
        {
            std::string line = "transactions";
            for (const SKPaymentTransaction& transaction : transactions)
            {
                // A transaction reads state:product:error code: and then its receipt bytes in
                // decimal, each followed by a comma. State 1 for "coins" with the receipt {1, 255}
                // becomes " 1:coins:0:1,255,".
                line += " " + std::to_string(transaction.state) + ":" + transaction.productIdentifier + ":" +
                        std::to_string(transaction.errorCode) + ":";
                for (uint8_t byte : transaction.transactionReceipt)
                    line += std::to_string(byte) + ",";
            }
            events.push_back(line);
        }
    };

    class SKPaymentQueueTest : public ::testing::Test
    {
    protected:
        // The SK functions are free functions on shared state, and the tests expect exact counts,
        // so nothing queued or counted by one test may reach the next.
        void SetUp() override { SKReset(); }
        void TearDown() override { SKReset(); }
    };
}

TEST_F(SKPaymentQueueTest, RequestsMeetTheirAnswersInOrder_BeforeOrAfter)
{
    RecordingDelegate delegate;
    // This answer is queued before any request, so the first request takes it at once. The second
    // finds none left and waits, which gives the count of 1.
    SKQueueProductsAnswer(SKProductsAnswer{false, "", {"a", "b"}});
    SKStartProductsRequest({"a"}, &delegate);
    SKStartProductsRequest({"c"}, &delegate);
    EXPECT_EQ(SKWaitingRequestCount(), 1);
    // The late answer goes to the waiting request. A failure is reported by the error alone, with
    // no "finished" after it.
    SKQueueProductsAnswer(SKProductsAnswer{true, "offline", {}});
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"products a b", "finished", "error offline"}));
    // The count covers requests answered at once and those that had to wait, and the identifiers
    // are those of the latest request.
    EXPECT_EQ(SKProductsRequestCount(), 2);
    EXPECT_EQ(SKLastProductsRequestIdentifiers(), std::vector<std::string>{"c"});
    EXPECT_EQ(SKWaitingRequestCount(), 0);
}

TEST_F(SKPaymentQueueTest, PaymentsReachEachObserverOnceWithTheirProduct)
{
    RecordingDelegate first, second;
    SKPaymentQueueAddTransactionObserver(&first);
    // Added twice on purpose: the single event expected below shows that a repeated observer is
    // still called once per update.
    SKPaymentQueueAddTransactionObserver(&first);
    SKPaymentQueueAddTransactionObserver(&second);
    SKPaymentQueueAddPayment("coins");
    // A payment without an answer is counted by the same function as a waiting products request.
    EXPECT_EQ(SKWaitingRequestCount(), 1);
    SKPaymentTransaction purchased;
    purchased.state = SKPaymentTransactionStatePurchased;
    purchased.transactionReceipt = {1, 255};
    // Neither transaction names a product here, yet both arrive with "coins": the queue fills it
    // in from the payment being answered. One answer reaches an observer as one update holding
    // both transactions.
    SKQueuePaymentAnswer({SKPaymentTransaction(), purchased});
    const std::vector<std::string> expected = {"transactions 0:coins:0: 1:coins:0:1,255,"};
    EXPECT_EQ(first.events, expected);
    EXPECT_EQ(second.events, expected);
    SKPaymentQueueRemoveTransactionObserver(&second);
    // Now the answer comes before its payment. The first observer gets its second event, while the
    // removed one stays at one.
    SKQueuePaymentAnswer({purchased});
    SKPaymentQueueAddPayment("gems");
    EXPECT_EQ(first.events.size(), 2u);
    EXPECT_EQ(second.events.size(), 1u);
    EXPECT_EQ(SKPaymentCount(), 2);
}

TEST_F(SKPaymentQueueTest, AScriptQueuesItsAnswers)
{
    std::string error;
    // The comment with its CRLF ending and the blank line queue nothing. The two products lines
    // are separate answers, and the payment line is one answer with four transactions.
    ASSERT_TRUE(SKLoadScript("# a purchase\r\n"
                             "can-pay no\n"
                             "\n"
                             "products coins gems\n"
                             "products-error The network is down\n"
                             "payment purchasing purchased=00fF10 failed=-3 restored\n",
                             error))
        << error;
    EXPECT_FALSE(SKPaymentQueueCanMakePayments());
    RecordingDelegate delegate;
    // Two equal requests take the two answers in the script's order, first the products and then
    // the error. The products reported are the script's, so "gems" arrives though it was not asked
    // for.
    SKStartProductsRequest({"coins"}, &delegate);
    SKStartProductsRequest({"coins"}, &delegate);
    SKPaymentQueueAddTransactionObserver(&delegate);
    SKPaymentQueueAddPayment("coins");
    // The states run 0 purchasing, 1 purchased, 2 failed and 3 restored. The hex receipt 00fF10 is
    // read in either letter case as 0, 255, 16.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"products coins gems", "finished", "error The network is down",
                                                          "transactions 0:coins:0: 1:coins:0:0,255,16, 2:coins:-3: 3:coins:0:"}));
}

TEST_F(SKPaymentQueueTest, ABadScriptLineQueuesNothingAndIsReportedByNumber)
{
    struct Case
    {
        const char* script;
        const char* error;
    };
    // The first row has a good line before the bad one, so it shows that an error discards the
    // whole script. Lines and transactions are counted from 1. Among the rejected values are an
    // odd number of hex digits (0a1) and a code too large for 32 bits (99999999999).
    const Case cases[] = {
        {"products a\nrefund\n", "line 2: unknown command"},
        {"can-pay maybe\n", "line 1: can-pay needs yes or no"},
        {"can-pay yes no\n", "line 1: can-pay needs yes or no"},
        {"products-error\n", "line 1: products-error needs a description"},
        {"payment\n", "line 1: payment needs at least one transaction"},
        {"payment purchased=0a1\n", "line 1: transaction 1 is not purchasing, purchased=<hex>, failed=<code> or restored"},
        {"payment restored purchased=zz\n", "line 1: transaction 2 is not purchasing, purchased=<hex>, failed=<code> or restored"},
        {"payment failed=\n", "line 1: transaction 1 is not purchasing, purchased=<hex>, failed=<code> or restored"},
        {"payment failed=99999999999\n", "line 1: transaction 1 is not purchasing, purchased=<hex>, failed=<code> or restored"},
        {"payment purchased\n", "line 1: transaction 1 is not purchasing, purchased=<hex>, failed=<code> or restored"},
        {"payment restored=1\n", "line 1: transaction 1 is not purchasing, purchased=<hex>, failed=<code> or restored"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        // The request made at the end of each row stays unanswered, and its delegate dies with the
        // row, so the state is cleared before the next one.
        SKReset();
        std::string error;
        EXPECT_FALSE(SKLoadScript(c.script, error));
        EXPECT_EQ(error, c.error);
        RecordingDelegate delegate;
        // This request is the probe: had "products a" from the first row been queued, it would be
        // answered at once and leave events.
        SKStartProductsRequest({"a"}, &delegate);
        EXPECT_TRUE(delegate.events.empty()) << "nothing was queued";
        EXPECT_TRUE(SKPaymentQueueCanMakePayments());
    }
    std::string error;
    // A file that cannot be opened has no line to blame, so the error carries no number.
    EXPECT_FALSE(SKLoadScriptFile("/nonexistent/storekit-script", error));
    EXPECT_EQ(error, "cannot be read");
}
