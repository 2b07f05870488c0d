namespace Game.UI
{
    // The painters' two fixed sets of the 27 tile label texts (tile code -> label slot); the
    // variant chosen at the variant choice selects one (SelectLabelSet). Label 14 is the same in
    // both. Game data.
    public static class TileLabelSets
    {
        public const int Count = 27;

        public static readonly string[] First = {
            "Door", "Stairs", "Chair", "Bench", "Table", "Bed", "Shelf", "Chest", "Lamp", "Window",
            "Fountain", "Tree", "Flower bed", "Well", "Sign", "Gate", "Counter", "Stove", "Barrel", "Crate",
            "Fence", "Pond", "Rock", "Bush", "Statue", "Stage", "Mailbox",
        };

        public static readonly string[] Second = {
            "Hatch", "Ladder", "Stool", "Seat", "Desk", "Hammock", "Rack", "Trunk", "Lantern", "Porthole",
            "Spring", "Palm", "Garden", "Cistern", "Sign", "Arch", "Stall", "Oven", "Cask", "Box",
            "Hedge", "Lake", "Boulder", "Shrub", "Idol", "Podium", "Post box",
        };
    }
}
