using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // What the map screen sends for the player: its moves (54, only in game modes 9 and 11),
    // its pose and actions (57), the overview, sub-area and facility requests (-1). A sub-area
    // request waits for its answer: a second one before it sends nothing.
    public partial class GameScreen
    {
        // Only in game modes 9 and 11: the player's target becomes (x, y) and 54 goes out; in
        // every other mode nothing is stored or sent.
        public void RequestMoveTo(int x, int y, sbyte facing)
        {
            if (GameSettings.GameMode != 9 && GameSettings.GameMode != 11)
                return;
            GameCharacter player = GameSettings.Player;
            if (player != null)
            {
                player.targetX = x;
                player.targetY = y;
            }
            Lists.SendCmd54(x, y, facing);
        }

        // RequestMoveTo with the player's place and facing.
        public void SendPlayerPosition()
        {
            GameCharacter player = GameSettings.Player;
            if (player != null)
                RequestMoveTo(player.x, player.y, player.facing);
        }

        // The player's pose (the character code names it SendState): the player takes it
        // (ChangeState) and 57 carries it.
        public void SendState(sbyte pose)
        {
            GameCharacter player = GameSettings.Player;
            if (player != null)
                player.ChangeState(pose);
            Maps.SendCmd57(pose);
        }

        // The player's action restarts with the new code, and 57 carries it plus 100.
        public void SendPlayerAction(int action)
        {
            GameCharacter player = GameSettings.Player;
            if (player != null)
            {
                player.SetAction((short)action);
                player.savedAction = (short)action;
                player.emoteTick = 0;
            }
            Maps.SendCmd57(action + 100);
        }

        // The overview again: the pending requests are forgotten; in game mode 8 the grid is
        // loaded here, else the server is asked (-1 with 8).
        public void Reload()
        {
            GameController.ShowLoading();
            pendingMap = -1;
            pendingArea = -1;
            if (GameSettings.GameMode == 8)
                LoadOverviewGrid();
            else
                Games.SendCmdM1(8);
        }

        // Only while no sub-area request waits: the position, the loading box, the request.
        public void RequestSubArea(int n)
        {
            if (pendingMap != -1)
                return;
            SendPlayerPosition();
            GameController.ShowLoading();
            pendingMap = (sbyte)n;
            Games.SendCmdM1(8);
        }

        public void RequestFacility(int n)
        {
            GameController.ShowLoading();
            SendPlayerPosition();
            Games.SendCmdM1(3);
            pendingArea = n;
        }
    }
}
