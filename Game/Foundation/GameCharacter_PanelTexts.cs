namespace Game.Foundation
{
    // The two lines the two-page panel shows about the local player (after catalogue entries 89
    // and 71); empty until the server's player data sets them.
    public partial class GameCharacter
    {
        public string firstPanelText = "";
        public string secondPanelText = "";
    }
}
