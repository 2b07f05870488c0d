namespace Game.Net
{
    // The texts the area handlers show or compose, by role. Their wording is the area layer's own
    // until the text catalogue gives each role an entry of its own.
    public static class AreaTexts
    {
        public const string Loading = "Entering the area...";
        public const string MemberLeft = "A player has left the table.";
        public const string YouLeft = "You have left the area.";
        public const string RecordsShown = "Area records";
        // The object areas' titles (attach mode 0: element 2, else element 1) and the card
        // tables' (MainArea element 1, ExtraArea element 0).
        public static readonly string[] AreaNames = { "Hall", "Five in a row", "Xiangqi" };
        public static readonly string[] TableNames = { "Shedding game", "Rummy" };
        // Object area 22's and 25's messages.
        public const string ObjectTaken = " has made the final move.";
        public const string NoMove = "No move is possible.";
        // The second card table's 53: the seat text of the player to play.
        public const string YourTurn = "Your turn.";
        // The result lines of object area 37 and scrolling area 51.
        public const string Win = "wins";
        public const string Loss = "loses";
        public const string Draw = "draws";
        public const string NoChange = "No change.";
        public const string Experience = "Experience ";
        public const string PercentEnd = "%";
        public const string Amount = ", amount ";
        public const string Unit = " coins";
        public const string Close = ".";
        public const string Plus = "+";
        public const string WinCase = " and gains ";
        public const string LossCase = " and gives up ";
        // The value separator of DebugLog.LogValue's texts.
        public const string Separator = ": ";
    }
}
