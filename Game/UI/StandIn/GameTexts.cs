namespace Game.UI
{
    // Stand-in of the game's text tables: the few texts the foundation shows, by role, and the
    // asset prefix the fonts and resource packs ask for. The catalogue issue replaces it with the
    // tables and their positions.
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
        // The configured SMS's outcome, when its sender gave no action for it.
        public const string SmsSentText = "The message was sent";
        public const string SmsFailedText = "The message could not be sent";

        public static void InitTables()
        {
            StandInLog.Call("GameTexts.InitTables");
        }

        // The resource folder prefix of the current asset set (GameController.ResourceSet),
        // joined directly in front of a pack or file name.
        public static string GetAssetPrefix()
        {
            throw new System.NotImplementedException("GameTexts.GetAssetPrefix: the text catalogue is not built yet");
        }
    }
}
