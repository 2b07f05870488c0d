namespace Game.UI
{
    // The lessons' texts, one array of pages per step, and their fixed positions.
    public partial class TutorialGuide
    {
        // Ends every step of the first lesson and steps 0 and 3 of the second.
        public const string SharedPage = "Tap the arrow on the right when you are ready to go on.";
        // The second page of every two-page step of the asset lesson.
        public const string SharedAssetPage = "Tap the item to pick it, then tap the arrow to continue.";
        public const string ClosingText = "Well done! This lesson is complete. Tap the marker to carry on playing.";

        // Per asset-lesson step, the asset screen's item the step points at (and its group).
        public static readonly sbyte[] AssetItems = { 0, 1, 2, 3, 4, 5, 6, 7 };
        // The second lesson's points of interest (map x).
        public static readonly short[] SecondPoints = { 96, 264, 408, 552 };

        public static readonly string[][] AssetPages = {
            new string[] { "These are the things you can get for your room.", SharedAssetPage },
            new string[] { "Each item shows what it costs under its picture.", SharedAssetPage },
            new string[] { "Some items are only for a while; the clock tells how long.", SharedAssetPage },
            new string[] { "This row holds the items you own.", "Drag the row sideways to see more of them.", "An item you own can be placed again at any time.", "Items you no longer want can be sold back." },
            new string[] { "Here are the colours for the walls.", SharedAssetPage },
            new string[] { "Here are the floors.", SharedAssetPage },
            new string[] { "Plants and small things make a room cosy.", SharedAssetPage },
            new string[] { "Last, the lights: pick one for the evening.", SharedAssetPage },
        };

        public static readonly string[][] FirstPages = {
            new string[] { "Welcome to the village!", "This is your character. Tap the ground to walk there.", "The arrow keys move you too.", SharedPage },
            new string[] { "This is the well: people meet here.", SharedPage },
            new string[] { "The shop sells clothes and things for your room.", SharedPage },
            new string[] { "The road on the right leads to the other areas.", SharedPage },
        };

        public static readonly string[][] SecondPages = {
            new string[] { "This is the garden.", "You can grow plants on the free beds.", SharedPage },
            new string[] { "Tap a free bed to plant a seed.", "Seeds come from the shop." },
            new string[] { "Plants need water now and then.", "Tap a plant to water it." },
            new string[] { "When a plant is ripe, tap it to harvest.", SharedPage },
        };

        public static readonly string[][] ThirdPages = {
            new string[] { "This is your room.", "Everything here is yours to arrange.", "Tap an object to pick it up.", "Tap the floor to put it down.", "Objects can be turned with the button below.", "Your visitors see the room as you leave it." },
            new string[] { "This is the door.", "Your friends come in through here." },
            new string[] { "This is the window.", "Tap it to change the view outside." },
            new string[] { "This shelf holds your trophies.", "New ones appear when you win a game.", "Tap a trophy to read about it." },
            new string[] { "This is the wardrobe.", "Change your clothes here.", "Clothes you buy are kept inside." },
        };

        public static readonly string[][] FourthPages = {
            new string[] { "This is the lake.", "Fish can be caught from the pier." },
            new string[] { "Pick a rod from your things.", "Then tap the water to cast." },
        };

        public static readonly string[][] FifthPages = {
            new string[] { "This is the square.", "The signs show where things are." },
            new string[] { "On the left is the meeting hall." },
            new string[] { "On the right is the market." },
            new string[] { "At the top is the way to the hills." },
            new string[] { "Talk to people by tapping them." },
            new string[] { "Tap the speech button to say something." },
            new string[] { "Friends are listed under the heart button." },
            new string[] { "That is all for the square." },
        };

        public static readonly string[][] SixthPages = {
            new string[] { "This is the notice board.", "Tap it to read what is new." },
        };
    }
}
