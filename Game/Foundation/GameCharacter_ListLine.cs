namespace Game.Foundation
{
    // The line a server list shows under the character's name (the scroll list's character
    // entries); empty for characters of the map.
    public partial class GameCharacter
    {
        public string listLine = "";
    }
}
