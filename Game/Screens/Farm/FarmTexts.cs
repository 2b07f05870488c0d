namespace Game.Screens
{
    // The farm screen's own texts.
    public static class FarmTexts
    {
        public const string selectText = "Select";
        public const string doneText = "Done";
        public const string nextText = "Next";
        public const string reloadLabel = "Reload";
        public const string farmOwnerMissingText = "This farm's owner is not on your list";
        public const string animalNeedAText = "I'm hungry";
        public const string animalNeedBText = "I'm thirsty";
        public const string animalSickText = "I feel sick";
        public const string animalSadText = "I'm sad";
        public const string needSeparator = ", ";
        public const string plusText = "+";
        public const string plotWaitText = "Asking about the next plot...";
        public const string noSeedsText = "You have no seeds";
        public const string cellWaterText = "Water";
        public const string cellClearText = "Clear";
        public const string itemMissingText = "You have none left: ";
        public const string feedMissingText = "Not enough feed";
        public const string confirmClearText = "Clear this cell? What grows on it is lost.";
        public const string alreadyTakenText = "Someone has already taken from this cell";
        public const string visitorTakeText = "Taken!";
        public const string farmConfirmText = "Are you sure?";
        public const string countOpenText = " (";
        public const string countCloseText = ")";
        public const string careTourMenuText = "Care for the animals";
        public const string plantMarkMenuText = "Plant several cells";
        public const string careMarkMenuText = "Care for several cells";
        public const string tourFeedAText = "Feed";
        public const string tourFeedBText = "Give water";
        public const string tourSickText = "Cure";
        public const string tourSadText = "Cheer up";
        public const string tourDoneMessage = "Every animal is cared for";
        public const string noCareItemText = "You have no item for this";
        public const string noVigourItemText = "You have no fertiliser";
        public const string careRefusedText = "Only growing cells can be cared for";
        public const string growingRefusedText = "Something is still growing here";
    }
}
