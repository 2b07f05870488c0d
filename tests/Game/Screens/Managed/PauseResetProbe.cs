using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The reset after a pause (GameScreen.ResumeAfterPause) on the live map of MapLiveProbe:
    // what of the ended connection is left afterwards.
    public static class PauseResetProbe
    {
        // The player (id 7) on the map with an item, the own list of the login received: the own
        // list, the map's objects, the player's id and the stats afterwards.
        public static string AfterReset()
        {
            MapLiveProbe.Setup(20, 10);
            GameCharacter player = new GameCharacter();
            player.id = 7;
            ItemEntry item = new ItemEntry();
            item.itemId = 41;
            player.AddItem(item);
            GameSettings.Player = player;
            World.AddObject(player);
            ObjectList own = new ObjectList();
            own.Add(new GameCharacter());
            ScrollListScreen.ownList = own;
            SevenByteRecord stats = new SevenByteRecord();
            GameSettings.PlayerStats = stats;
            GameScreen.GetInstance().ResumeAfterPause();
            return "own list " + (ScrollListScreen.ownList == null ? "none" : ScrollListScreen.ownList.Count().ToString()) + " objects " + World.objects.Count() +
                   " player " + (GameSettings.Player == player ? "same" : "new " + GameSettings.Player.id) + " old items " + player.items.Count() +
                   " stats " + (GameSettings.PlayerStats == stats ? "same" : "new");
        }
    }
}
