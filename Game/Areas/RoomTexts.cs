namespace Game.Areas
{
    // The room screen's texts and picture names.
    public static class RoomTexts
    {
        public const string ApplyPaint = "Paint";
        public const string Finish = "Done";
        public const string Shared = "Menu";
        public const string ArrowSheet = "Ui/RoomArrows";
        public const string ButtonSheet = "Ui/RoomButtons";
        public const string EnterOwnHouse = "Enter my house";
        public const string Visit = "Visit";
        public const string NobodyLivesHere = "Nobody lives in this house yet.";
        public const string ClearTransfer = "Clear the list";
        public const string TransferDialog = "Hand over";
        public const string ClearConfirm = "Clear the list?";
        public const string Transfer = "Transfer";
        public const string Edit = "Edit";
        public const string Visitors = "Visitors";
        public const string RoomText = "Room note";
        public const string RoomTextPrompt = "Room note";
        public const string PromptSeparator = ": ";
        public const string TransferNamePrompt = "Name";
        public const string Yes = "Yes";
        public const string No = "No";
        public const string Furnish = "Furnish";
        public const string PaintRoom = "Paint";
        public const string MoveItems = "Move";
        public const string PickUp = "Pick up";
        public const string Mirror = "Turn";
        public const string Remove = "Remove";
        public const string NothingHere = "There is nothing here.";
        public const string RemoveConfirm = "Remove this furnishing?";
        public const string PaintList = "Paints";
        public const string PriceOpen = " (";
        public const string PriceClose = ")";
        // The transfer view: its two page titles, the label of its rows, the hand-over dialog.
        public const string TransferFirstPage = "Store";
        public const string TransferSecondPage = "Mine";
        public const string TransferRowLabel = "Move";
        public const string TransferDialogTitle = "Hand over";
        public static readonly string[][] TransferFieldLabels =
        {
            new string[] { "Name:", "" }, new string[] { "Code:", "" }, new string[] { "Again:", "" },
        };
        public const string Cancel = "Cancel";
    }
}
