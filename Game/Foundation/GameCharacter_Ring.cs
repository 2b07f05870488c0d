namespace Game.Foundation
{
    public partial class GameCharacter
    {
        // Set while the ring menu is open on this character (as its anchor or as a target).
        public bool marked;
    }
}
