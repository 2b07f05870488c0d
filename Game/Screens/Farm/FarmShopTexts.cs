namespace Game.Screens
{
    // The texts of the farm's stock, shop, storage and visits, and of its list rows.
    public static class FarmShopTexts
    {
        public const string produce50Text = "Eggs";
        public const string produce51Text = "Milk";
        public const string saleText = "Sold for ";
        public const string currencyAText = " coins";
        public const string currencyBText = " gems";
        public const string intruderText = "The guard has seen you! Time to leave.";
        public const string closeText = "Leave";
        public const string shopSeedsTitle = "Seeds and animals";
        public const string shopItemsTitle = "Farm goods";
        public const string sellTitle = "Sell";
        public const string storageTitle = "Storage";
        public const string buyText = "Buy";
        public const string sellText = "Sell";
        public const string notOwnFarmText = "This is not your farm";
        public const string amountLabel = "Amount: ";
        public const string priceLabel = "Price: ";
        public const string saleValueLabel = "Sells for: ";
        public const string moneyLabel = "You have: ";
        public const string timeUnitText = " h";
        // The care tour's messages when no suitable item is owned.
        public const string noFeedAText = "You have no feed for this animal";
        public const string noFeedBText = "You have no water for this animal";
        public const string noMedicineText = "You have no medicine for this animal";
        public const string noToyText = "You have nothing to cheer this animal up";
    }
}
