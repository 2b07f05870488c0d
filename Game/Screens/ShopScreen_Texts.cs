namespace Game.Screens
{
    // The shop's fixed texts and codes; the catalogue has none for them.
    public static class ShopTexts
    {
        // Codes of the six store products (4 characters each).
        public static readonly string[] ProductCodes = { "P001", "P002", "P003", "P004", "P005", "P006" };
        // The kind text of a store product row (8 characters).
        public const string StoreKind = "storeitm";
        // Put before a product code to form the store's product identifier (16 characters).
        public const string StorePrefix = "game.store.item.";
        // A code holding this opens the account form (7 characters), this a map request (10).
        public const string FormMarker = "[form:]";
        public const string MapMarker = "[mapcode:]";
        // A code holding this is a web address, opened as it stands (only http and https
        // addresses are ever opened); the placeholder in it becomes the player's name.
        public const string LinkMarker = "://";
        public const string PlayerNamePlaceholder = "{player}";
        // The row icon, an entry of the shared pictures pack.
        public const string RowImageName = "ShopRow";
        public const string OpenLinkQuestion = "Open this page in the browser?";
        public static readonly string[] TabTitles = { "Shop", "Exchange", "Balance" };
        public static readonly string[] ChoiceTexts = { "Exchange coins for gems", "Exchange gems for coins" };
        public static readonly string[] FormErrors = { "Please enter the account.", "Please enter the code." };
        public static readonly string[] FormFieldLabels = { "Account", "Code" };
        public const string AccountFormPrompt = "Enter the account and its code.";
        public const string DoneText = "Done";
        public const string AmountLabel = "Amount";
        public const string ShopTitle = "Shop";
        public const string CurrencyAText = " coins";
        public const string CurrencyBText = " gems";
        public const string CurrencyText = " credits";
        public const string NameLabel = "Name: ";
        public const string MoneyLabel = "Money: ";
        public const string BackText = "Back";
    }
}
