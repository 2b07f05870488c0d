// Fuzz target: the StoreKit stand-in's script of answers. The input is the script. A script that
// loads queues one answer per products, products-error and payment line (checked by making that
// many requests: each is answered, the next one waits), each transaction in a known state; a
// script that is refused queues nothing and names only a line number.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/StoreKit/SKPaymentQueue.h"

#include <sstream>
#include <string>

namespace
{
    struct Counter : SKProductsRequestDelegate, SKPaymentTransactionObserver
    {
        int products = 0;
        int payments = 0;
        void ProductsRequestDidReceiveResponse(const std::vector<std::string>&) override { ++products; }
        void RequestDidFailWithError(const std::string&) override { ++products; }
        void PaymentQueueUpdatedTransactions(const std::vector<SKPaymentTransaction>& transactions) override
        {
            ++payments;
            MIREL_FUZZ_CHECK(!transactions.empty(), "a payment was answered with no transaction");
            for (const SKPaymentTransaction& transaction : transactions)
                MIREL_FUZZ_CHECK(transaction.state >= 0 && transaction.state <= 3 && transaction.productIdentifier == "p",
                                 "a transaction in state %d for the wrong product", transaction.state);
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    SKReset();
    std::string error;
    const bool loaded = SKLoadScript(script, error);

    // The lines' first words, as the script reads them.
    int productLines = 0;
    int paymentLines = 0;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string command;
        words >> command;
        productLines += command == "products" || command == "products-error";
        paymentLines += command == "payment";
    }

    Counter counter;
    SKPaymentQueueAddTransactionObserver(&counter);
    if (!loaded)
    {
        MIREL_FUZZ_CHECK(error.compare(0, 5, "line ") == 0, "a refused script's error does not name its line: %s", error.c_str());
        productLines = 0;
        paymentLines = 0;
    }
    for (int i = 0; i <= productLines; ++i)
        SKStartProductsRequest({"p"}, &counter);
    for (int i = 0; i <= paymentLines; ++i)
        SKPaymentQueueAddPayment("p");
    MIREL_FUZZ_CHECK(counter.products == productLines && counter.payments == paymentLines,
                     "%d of %d products answers and %d of %d payment answers were queued", counter.products, productLines,
                     counter.payments, paymentLines);
    MIREL_FUZZ_CHECK(SKWaitingRequestCount() == 2, "the requests past the script's answers do not wait");
    SKReset();
    return 0;
}
