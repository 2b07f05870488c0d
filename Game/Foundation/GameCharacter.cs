namespace Game.Foundation
{
    // One player figure on the tile map. Its record fields (worn items, level, balance, moves,
    // gauges) come with the command dispatcher's issue; the settings create the player's one.
    public partial class GameCharacter
    {
    }
}
