#pragma once
// Stand-in for the platform's in-app purchase service (StoreKit) as the purchase plug-in uses it:
// whether payments are allowed, products requests, and the default payment queue with its
// observers and transactions (state, product, receipt bytes, error code).
//
// Every request meets the next answer queued for its kind, by a test or by a script
// (SKLoadScript); a request without an answer waits until one is queued. Answers are delivered
// at once, on the thread that meets them (the request's or the queuing one). Main thread only.
#include <cstdint>
#include <string>
#include <vector>

enum SKPaymentTransactionState
{
    SKPaymentTransactionStatePurchasing = 0,
    SKPaymentTransactionStatePurchased = 1,
    SKPaymentTransactionStateFailed = 2,
    SKPaymentTransactionStateRestored = 3,
};

// The player's own cancellation of a payment.
constexpr int SKErrorPaymentCancelled = 2;

struct SKPaymentTransaction
{
    int state = SKPaymentTransactionStatePurchasing;
    std::string productIdentifier;
    std::vector<uint8_t> transactionReceipt;   // purchased: the receipt bytes
    int errorCode = 0;                         // failed
};

class SKProductsRequestDelegate
{
public:
    virtual ~SKProductsRequestDelegate() {}
    // productsRequest:didReceiveResponse: the offered products' identifiers (possibly none).
    virtual void ProductsRequestDidReceiveResponse(const std::vector<std::string>& products) = 0;
    // requestDidFinish: after the response.
    virtual void RequestDidFinish() {}
    // request:didFailWithError: with the error's localized description.
    virtual void RequestDidFailWithError(const std::string& description) = 0;
};

class SKPaymentTransactionObserver
{
public:
    virtual ~SKPaymentTransactionObserver() {}
    virtual void PaymentQueueUpdatedTransactions(const std::vector<SKPaymentTransaction>& transactions) = 0;
};

// canMakePayments (yes unless set).
bool SKPaymentQueueCanMakePayments();
void SKSetCanMakePayments(bool allowed);

// A products request for the identifiers, answered to the delegate (not owned; it must outlive
// the answer).
void SKStartProductsRequest(const std::vector<std::string>& identifiers, SKProductsRequestDelegate* delegate);

// The default payment queue: observers (not owned; adding one twice keeps one), payments (the
// answer's transactions go to every observer, each for the payment's product), finished
// transactions (counted).
void SKPaymentQueueAddTransactionObserver(SKPaymentTransactionObserver* observer);
void SKPaymentQueueRemoveTransactionObserver(SKPaymentTransactionObserver* observer);
void SKPaymentQueueAddPayment(const std::string& productIdentifier);
void SKPaymentQueueFinishTransaction(const SKPaymentTransaction& transaction);

// Answers: the next products request gets products, or fails with the description.
struct SKProductsAnswer
{
    bool failed = false;
    std::string errorDescription;
    std::vector<std::string> products;
};
void SKQueueProductsAnswer(const SKProductsAnswer& answer);
// The next payment's transactions (their product identifiers are the payment's).
void SKQueuePaymentAnswer(const std::vector<SKPaymentTransaction>& transactions);

// A script of answers, one a line ('#' starts a comment line; blank lines are skipped):
//   can-pay yes|no                      whether payments are allowed from now on
//   products [<identifier> ...]         the next products request's products (none: no product)
//   products-error <description>        the next products request fails
//   payment <transaction> ...           the next payment's transactions, each one of purchasing,
//                                       purchased=<receipt as hex, 2 digits a byte>,
//                                       failed=<error code>, restored
// Queues every answer, or, when a line is malformed, nothing: false with the line's number and
// what is wrong in error (never the line's text: it may carry a receipt).
bool SKLoadScript(const std::string& text, std::string& error);
// The same for a file; false when it cannot be read.
bool SKLoadScriptFile(const std::string& path, std::string& error);

// Tests: the requests and payments made, the transactions finished, the requests still waiting.
int SKProductsRequestCount();
std::vector<std::string> SKLastProductsRequestIdentifiers();
int SKPaymentCount();
int SKFinishedTransactionCount();
int SKWaitingRequestCount();
// Back to a fresh service: payments allowed, no answers, observers or waiting requests.
void SKReset();
