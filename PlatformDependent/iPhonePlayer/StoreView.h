#pragma once
// The purchase plug-in's view controller: covers the game's views with a "please wait!" view,
// asks the store for the product, runs the payment, has the purchase server verify the receipt
// and tells the player the outcome in an alert; every path ends by restoring the game's views
// (Back). One instance (GetStoreView), made on first use and never released. Main thread only.
#include "Platform/StoreKit/SKPaymentQueue.h"
#include "Platform/UIKit/UIView.h"

#include <memory>
#include <string>

class UILabel;
class UIWindow;

// The purchase server's base address (scheme, host, optional port; no trailing slash), a setting
// of the game: empty unless set (then no purchase can be verified). The player's
// -purchase-server option, when given, overrides it (GetPurchaseServer answers the option).
void SetPurchaseServer(const std::string& base);
const std::string& GetPurchaseServer();

class StoreView : public UIViewController, public SKProductsRequestDelegate, public SKPaymentTransactionObserver
{
public:
    StoreView();
    ~StoreView() override;

    // purchaseItem:with:with:
    void PurchaseItem(const std::string& product, const std::string& user, const std::string& gameID);
    void Back();
    // Accepts every orientation but portrait upside down.
    bool ShouldAutorotateToInterfaceOrientation(int orientation) const { return orientation != UIInterfaceOrientationPortraitUpsideDown; }
    // True when the purchase server confirms the transaction's receipt.
    bool VerifyReceipt(const SKPaymentTransaction& transaction);

    void ProductsRequestDidReceiveResponse(const std::vector<std::string>& products) override;
    void RequestDidFailWithError(const std::string& description) override;
    void PaymentQueueUpdatedTransactions(const std::vector<SKPaymentTransaction>& transactions) override;

    const UILabel* GetStatusLabel() const { return m_StatusLabel.get(); }

private:
    void ViewDidLoad();

    std::unique_ptr<UIView> m_OwnView;
    std::unique_ptr<UILabel> m_StatusLabel;
    UIWindow* m_StoreWindow = nullptr;   // the key window while the view is shown; not owned
    std::string m_ItemPurchase;
    std::string m_IsSandbox;
    std::string m_Username;
    std::string m_Gameid;
};

StoreView& GetStoreView();
