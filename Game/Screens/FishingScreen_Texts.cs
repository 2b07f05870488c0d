namespace Game.Screens
{
    // The fishing screen's own texts.
    public static class FishingTexts
    {
        public const string castText = "Cast";
        public const string doneText = "Reel in";
        public const string closeText = "Close";
        public const string biteText = "A bite!";
        public const string escapedText = "It got away";
        public const string mainMenuCharacterLabel = "Catch";
        public const string nameLabel = "Name: ";
        public const string catchValueLabel = "Worth: ";
        public const string catchUnitLabel = "Size: ";
        public const string catchUnitText = "cm";
        public const string detailLabel = "Length: ";
        public const string firstSeparator = ".";
        public const string secondSeparator = " cm";
    }
}
