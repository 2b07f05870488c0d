namespace Game.Areas
{
    // Holds the area kind: which family of areas the player is in, so that the shared area code
    // and the painter choose that family's pictures and menu entries. Nothing else of the class
    // takes part in the game.
    public class TableListScreen
    {
        // 0 the two-seat board areas, 1 the card tables, 2 the dice table. 1 until the first area
        // message handler installs itself; every installing handler overwrites it, nothing resets
        // it.
        public static sbyte AreaKind = 1;
    }
}
