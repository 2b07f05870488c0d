namespace Game.UI
{
    // Stand-in of the game's text tables: the few texts the foundation shows, by role. The
    // catalogue issue replaces it with the tables and their positions.
    public static class GameTexts
    {
        public const string OkLabel = "OK";
        public const string ConfirmLabel = "Yes";
        public const string CancelLabel = "Cancel";
        public const string BackLabel = "Back";
        public const string WaitingText = "Please wait...";
        public const string PlusSign = "+";
        // Between digit groups of FormatNumber.
        public const string GroupSeparator = ",";
        // Between the two amounts of FormatAmounts.
        public const string AmountSeparator = " and ";
        public const string FirstUnit = " coins";
        public const string SecondUnit = " gems";
        public const string PayLabel = "Pay";
        public const string FirstPayLabel = "Pay coins";
        public const string SecondPayLabel = "Pay gems";
        // The fixed parts of an amount question: before, between and after the amounts.
        public const string AmountQuestionStart = "It costs ";
        public const string AmountQuestionOr = " or ";
        public const string AmountQuestionEnd = ". Pay?";

        public static void InitTables()
        {
            StandInLog.Call("GameTexts.InitTables");
        }
    }
}
