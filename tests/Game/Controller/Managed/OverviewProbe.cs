using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The map screen's world overview on the map of ServerMessagesProbe (map 26 shown, the map
    // ready, the recording screen current), and the reading of the overview's grid.
    public static class OverviewProbe
    {
        // The overview after the setup: "variant N" the player's look, "link" a link offer's box
        // must stay up, "again" the world map was built before, "conversation" / "notice" that
        // screen is current, "box" a message box up. Answers the current screen, the box, the map
        // state, the world map's state, what the world map was set up with ("setup ..." when it
        // was) and the requests sent.
        public static string Overview(string setup)
        {
            GameCharacter player = ServerMessagesProbe.Reset(9);
            byte link = ResponseApplier.linkOffered;
            bool firstOpen = WorldMapScreen.firstOpen;
            player.variant = (sbyte)(setup.Contains("variant 1") ? 1 : 0);
            ResponseApplier.linkOffered = (byte)(setup.Contains("link") ? 1 : 0);
            WorldMapScreen.firstOpen = !setup.Contains("again");
            WorldMapScreen.detailMode = false;
            WorldMapScreen.frameAction = null;
            WorldMapScreen.selectedPlace = 0;
            World.customMapId = 5;
            if (setup.Contains("conversation"))
                ConversationScreen.GetInstance().Show();
            if (setup.Contains("notice"))
                NoticeScreen.GetInstance().Show();
            if (setup.Contains("box"))
                GameController.ShowMessage("before");
            WorldMapScreen map = WorldMapScreen.GetInstance();
            map.placeCommand = null;
            string result;
            try
            {
                GameScreen.GetInstance().LoadOverviewGrid();
                ScreenBase current = GameController.CurrentScreen;
                result = "current " + (current != null ? current.GetType().Name : "none") + " | " + ServerMessagesProbe.Box() + " | ready " +
                         GameController.MapReady + " map " + World.mapId + " custom " + World.customMapId + " | first " + WorldMapScreen.firstOpen +
                         " detail " + WorldMapScreen.detailMode + " frame " + (WorldMapScreen.frameAction != null ? WorldMapScreen.frameAction.GetType().Name : "none") +
                         " place " + WorldMapScreen.selectedPlace + " | " + ServerMessagesProbe.Sent();
                if (map.placeCommand != null)
                    result += " | setup " + (WorldMapScreen.tileSheet != null ? "tiles " + WorldMapScreen.tileSheet.frameWidth : "no tiles") + " " + map.grid.Length +
                              " cells " + map.places.Count() + " places " + map.columns + " columns " + map.cellSize + " " + map.placeCommand.Label + "/" +
                              map.placeCommand.Id;
            }
            finally
            {
                ResponseApplier.linkOffered = link;
                WorldMapScreen.firstOpen = firstOpen;
                WorldMapScreen.detailMode = false;
                WorldMapScreen.frameAction = null;
                World.customMapId = -1;
            }
            ServerMessagesProbe.Restore();
            return result;
        }

        // The grid read from the bytes: its places ("column,row icon name") and the first cells.
        public static string Grid(sbyte[] bytes)
        {
            sbyte[] grid = new sbyte[GameScreen.OverviewColumns * GameScreen.OverviewRows];
            ObjectList places = GameScreen.ReadOverviewGrid(new DataStream(bytes), grid);
            StringBuilder text = new StringBuilder("places");
            for (int i = 0; i < places.Count(); i++)
            {
                OverviewSite place = (OverviewSite)places.Get(i);
                text.Append(' ').Append(place.column).Append(',').Append(place.row).Append(' ').Append(place.siteId).Append(" '").Append(place.name).Append('\'');
            }
            int set = 0;
            for (int i = 0; i < grid.Length; i++)
                set += grid[i] != 0 ? 1 : 0;
            text.Append(" | cells ").Append(set).Append(" set, first ").Append(grid[0]).Append(", last ").Append(grid[grid.Length - 1]);
            return text.ToString();
        }
    }
}
