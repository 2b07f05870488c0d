/*
 * Matches product requests and payments with queued answers in order of arrival; whichever side
 * comes first waits for the other. An answer queue and its waiting queue are therefore never both
 * filled. Callbacks run synchronously, inside the call that completes a match. SKLoadScript turns
 * text into the same calls a program can make directly with SKQueueProductsAnswer and
 * SKQueuePaymentAnswer. All state sits in s_Service without locking, along with the counters that
 * the query functions at the end report.
 */
#include "Platform/StoreKit/SKPaymentQueue.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
// Remembers the product of a payment made before its answer, because queued transactions get their
// product only in Deliver.
struct WaitingPayment
{
    std::string productIdentifier;
};

// The member defaults are the state SKReset returns to. Delegates and observers are plain pointers
// that are not owned: a waiting delegate must live until its answer arrives or SKReset drops it,
// an observer until it is removed.
struct Service
{
    bool canMakePayments = true;
    std::deque<SKProductsAnswer> productsAnswers;
    std::deque<std::vector<SKPaymentTransaction>> paymentAnswers;
    std::deque<SKProductsRequestDelegate*> waitingRequests;
    std::deque<WaitingPayment> waitingPayments;
    std::vector<SKPaymentTransactionObserver*> observers;
    int productsRequests = 0;
    std::vector<std::string> lastIdentifiers;
    int payments = 0;
    int finished = 0;
};
Service s_Service;

// A failure is a single callback; a success is two, the response first and then the finish.
void Answer(SKProductsRequestDelegate* delegate, const SKProductsAnswer& answer)
{
    if (answer.failed)
    {
        delegate->RequestDidFailWithError(answer.errorDescription);
        return;
    }
    delegate->ProductsRequestDidReceiveResponse(answer.products);
    delegate->RequestDidFinish();
}

// Takes the transactions by value because it stamps the product on each of them. With no observers
// registered they are dropped, not kept for a later one.
void Deliver(const std::string& productIdentifier, std::vector<SKPaymentTransaction> transactions)
{
    for (SKPaymentTransaction& transaction : transactions)
        transaction.productIdentifier = productIdentifier;
    // A copy: an observer may remove itself while it hears the transactions.
    const std::vector<SKPaymentTransactionObserver*> observers = s_Service.observers;
    for (SKPaymentTransactionObserver* observer : observers)
        observer->PaymentQueueUpdatedTransactions(transactions);
}

// Accepts both letter cases: "4F" gives 4 * 16 + 15 = 79. An empty text is valid and gives no
// bytes, so "purchased=" means an empty receipt.
bool ParseHex(const std::string& hex, std::vector<uint8_t>& bytes)
{
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j)
        {
            const char c = hex[j];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// The whole text must be a number that fits an int. errno is cleared first because strtol sets it
// only on failure, and the check of *end refuses "12x". The explicit range check matters where
// long is wider than int: 3000000000 parses there but is refused.
bool ParseErrorCode(const std::string& text, int& code)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return false;
    code = static_cast<int>(value);
    return true;
}

// Splits at the first '='. The presence of '=' counts, not only the text after it: "restored=" is
// refused, as is a bare "purchased".
bool ParseTransaction(const std::string& word, SKPaymentTransaction& transaction)
{
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    const std::string value = hasValue ? word.substr(equals + 1) : std::string();
    if (name == "purchasing" && !hasValue)
        transaction.state = SKPaymentTransactionStatePurchasing;
    else if (name == "restored" && !hasValue)
        transaction.state = SKPaymentTransactionStateRestored;
    else if (name == "purchased" && hasValue)
    {
        transaction.state = SKPaymentTransactionStatePurchased;
        return ParseHex(value, transaction.transactionReceipt);
    }
    else if (name == "failed" && hasValue)
    {
        transaction.state = SKPaymentTransactionStateFailed;
        return ParseErrorCode(value, transaction.errorCode);
    }
    else
        return false;
    return true;
}
}

bool SKPaymentQueueCanMakePayments()
{
    return s_Service.canMakePayments;
}

void SKSetCanMakePayments(bool allowed)
{
    s_Service.canMakePayments = allowed;
}

void SKStartProductsRequest(const std::vector<std::string>& identifiers, SKProductsRequestDelegate* delegate)
{
    // The count and the identifiers are recorded even for a null delegate, which then uses up no
    // answer.
    ++s_Service.productsRequests;
    s_Service.lastIdentifiers = identifiers;
    if (delegate == nullptr)
        return;
    if (s_Service.productsAnswers.empty())
    {
        s_Service.waitingRequests.push_back(delegate);
        return;
    }
    // Copied and popped before the callbacks, so a delegate that starts another request from
    // within them gets the next answer instead of this one again.
    const SKProductsAnswer answer = s_Service.productsAnswers.front();
    s_Service.productsAnswers.pop_front();
    Answer(delegate, answer);
}

// Null is ignored, and so is a second registration, which would make the observer hear every
// transaction twice.
void SKPaymentQueueAddTransactionObserver(SKPaymentTransactionObserver* observer)
{
    if (observer != nullptr && std::find(s_Service.observers.begin(), s_Service.observers.end(), observer) == s_Service.observers.end())
        s_Service.observers.push_back(observer);
}

void SKPaymentQueueRemoveTransactionObserver(SKPaymentTransactionObserver* observer)
{
    s_Service.observers.erase(std::remove(s_Service.observers.begin(), s_Service.observers.end(), observer), s_Service.observers.end());
}

// The payment is counted and matched whatever SKPaymentQueueCanMakePayments returns; that flag is
// not consulted here.
void SKPaymentQueueAddPayment(const std::string& productIdentifier)
{
    ++s_Service.payments;
    if (s_Service.paymentAnswers.empty())
    {
        s_Service.waitingPayments.push_back(WaitingPayment{productIdentifier});
        return;
    }
    const std::vector<SKPaymentTransaction> transactions = s_Service.paymentAnswers.front();
    s_Service.paymentAnswers.pop_front();
    Deliver(productIdentifier, transactions);
}

// Only counts the call; the transaction is not looked at, so finishing the same one twice counts
// two.
void SKPaymentQueueFinishTransaction(const SKPaymentTransaction&)
{
    ++s_Service.finished;
}

void SKQueueProductsAnswer(const SKProductsAnswer& answer)
{
    if (s_Service.waitingRequests.empty())
    {
        s_Service.productsAnswers.push_back(answer);
        return;
    }
    // The oldest request is served first. It leaves the queue before its callbacks run, so a
    // request started from them waits for the next answer.
    SKProductsRequestDelegate* delegate = s_Service.waitingRequests.front();
    s_Service.waitingRequests.pop_front();
    Answer(delegate, answer);
}

void SKQueuePaymentAnswer(const std::vector<SKPaymentTransaction>& transactions)
{
    if (s_Service.waitingPayments.empty())
    {
        s_Service.paymentAnswers.push_back(transactions);
        return;
    }
    const WaitingPayment payment = s_Service.waitingPayments.front();
    s_Service.waitingPayments.pop_front();
    Deliver(payment.productIdentifier, transactions);
}

// Adds to whatever is already queued instead of replacing it. error is set only when the result is
// false.
bool SKLoadScript(const std::string& text, std::string& error)
{
    // Everything is parsed first, then queued: a bad line queues nothing.
    struct Step
    {
        enum Kind { kCanPay, kProducts, kPayment } kind;
        bool canPay = false;
        SKProductsAnswer products;
        std::vector<SKPaymentTransaction> transactions;
    };
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // getline removes only the line feed. Without this, a file with CRLF line ends would leave
        // a carriage return at the end of a products-error description.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string command;
        // Blank lines and comments are skipped after number has been raised, so error messages
        // give the true line in the text. A '#' may be indented.
        if (!(words >> command) || command[0] == '#')
            continue;
        Step step{};
        std::string word;
        if (command == "can-pay")
        {
            step.kind = Step::kCanPay;
            std::string extra;
            // Reading extra must fail: "can-pay yes no" is refused.
            if (!(words >> word) || (word != "yes" && word != "no") || (words >> extra))
            {
                error = "line " + std::to_string(number) + ": can-pay needs yes or no";
                return false;
            }
            step.canPay = word == "yes";
        }
        else if (command == "products")
        {
            step.kind = Step::kProducts;
            // No identifiers at all is allowed and queues a successful answer without products.
            while (words >> word)
                step.products.products.push_back(word);
        }
        else if (command == "products-error")
        {
            step.kind = Step::kProducts;
            step.products.failed = true;
            // Takes the rest of the line, inner spaces included, after skipping the leading ones.
            // If nothing is left, the description stays empty and the line is refused.
            std::getline(words >> std::ws, step.products.errorDescription);
            if (step.products.errorDescription.empty())
            {
                error = "line " + std::to_string(number) + ": products-error needs a description";
                return false;
            }
        }
        else if (command == "payment")
        {
            step.kind = Step::kPayment;
            while (words >> word)
            {
                SKPaymentTransaction transaction;
                if (!ParseTransaction(word, transaction))
                {
                    // Counts from 1: a bad word after two good ones is reported as transaction 3.
                    error = "line " + std::to_string(number) + ": transaction " + std::to_string(step.transactions.size() + 1) +
                            " is not purchasing, purchased=<hex>, failed=<code> or restored";
                    return false;
                }
                step.transactions.push_back(transaction);
            }
            if (step.transactions.empty())
            {
                error = "line " + std::to_string(number) + ": payment needs at least one transaction";
                return false;
            }
        }
        else
        {
            error = "line " + std::to_string(number) + ": unknown command";
            return false;
        }
        steps.push_back(step);
    }
    // Steps run in script order, but can-pay takes effect at once and does not wait its turn among
    // the answers. Requests or payments already waiting are answered during this loop, so
    // callbacks can run before the function returns.
    for (const Step& step : steps)
    {
        if (step.kind == Step::kCanPay)
            SKSetCanMakePayments(step.canPay);
        else if (step.kind == Step::kProducts)
            SKQueueProductsAnswer(step.products);
        else
            SKQueuePaymentAnswer(step.transactions);
    }
    return true;
}

bool SKLoadScriptFile(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot be read";
        return false;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
    {
        error = "cannot be read";
        return false;
    }
    return SKLoadScript(text, error);
}

int SKProductsRequestCount() { return s_Service.productsRequests; }
std::vector<std::string> SKLastProductsRequestIdentifiers() { return s_Service.lastIdentifiers; }
int SKPaymentCount() { return s_Service.payments; }
int SKFinishedTransactionCount() { return s_Service.finished; }
// Requests and payments together; above zero means that something still waits for an answer.
int SKWaitingRequestCount() { return static_cast<int>(s_Service.waitingRequests.size() + s_Service.waitingPayments.size()); }

// Waiting requests and payments are dropped without any callback, and observers are forgotten too,
// so they must be added again.
void SKReset()
{
    s_Service = Service();
}
