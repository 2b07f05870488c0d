using Game.UI;

namespace Game.Screens
{
    // The fixed texts of the in-game actions and list rows: the detail-line labels, the prompts
    // of the message boxes they open and the bits of text they join. The text catalogue has none
    // of them yet; the wording is the game's own, only the order of the joined bits is fixed.
    public static class ActionTexts
    {
        public const string NameLabel = "Name: ";
        public const string PriceLabel = "Price: ";
        public const string BalanceLabel = "You have: ";
        public const string Kind10Label = "[Hat] ";
        public const string Kind20Label = "[Clothes] ";
        public const string Kind40Label = "[Shoes] ";
        public const string Kind50Label = "[Look] ";
        public static readonly string[] DetailLabels = { "Level: ", "Skill: ", "Stock" };
        public static readonly string[] FrameNames = { "Small frame", "Large frame" };
        public static readonly string[] StatLabels = { "Level ", "Strength", "Speed", "Luck", "Charm", "Wisdom" };
        public static readonly string[] ItemUsePrompts = { "Wear this item?", "Use this item?", "Put this item in the store?", "Take this item from the store?" };
        public static readonly string[] FormErrors =
        {
            "Enter the current value.", "Enter the new value.", "Repeat the new value.",
            "The two new values differ.", "The new value is the current one.",
        };
        // Joins a label and its value ("Stock: 12").
        public const string Separator = ": ";
        // Ends a "level / percent" pair.
        public const string LevelSuffix = "%";
        public const string LevelSeparator = " / ";
        public const string ConditionLabel = "Condition: ";
        public const string ConditionSuffix = "%";
        public const string ShopBalanceLabel = "Your balance: ";
        public const string OriginLabel = "From: ";

        // The title of the conversation entry that collects the requests of other players.
        public const string RequestsTitle = "Requests";
        public const string InvitePromptStart = "";
        public const string InvitePromptEnd = " invites you. Go?";
        public const string RequestAcceptedText = " accepted: ";
        public const string RequestAcceptedEnd = " is now on your list.";
        public const string StatsResetPrompt = "Reset the stats?";
        public const string DiscardPrompt = "Throw this item away?";
        public const string ShopListPrompt = "Buy this?";
        public const string SpinWheelPrompt = "Spin the wheel for this prize?";

        // The money text the balance line and the price lines end in.
        public static string CurrencyText { get { return GameTexts.FirstUnit; } }

        // Kinds 20, 10, 40 and 50 have a prefix, every other kind none.
        public static string KindPrefix(int kind)
        {
            switch (kind)
            {
                case 20: return Kind20Label;
                case 10: return Kind10Label;
                case 40: return Kind40Label;
                case 50: return Kind50Label;
                default: return "";
            }
        }
    }
}
