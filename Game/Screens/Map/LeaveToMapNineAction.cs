using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // The confirm of the notice on the cells that lead out to map 9 (codes 9, 12 and 17): from
    // map id 10 the map entry request takes the player there, from any other map the client state
    // 9 asks the server to.
    public class LeaveToMapNineAction : CommandAction
    {
        public override void Run()
        {
            GameController.ShowLoading();
            if (World.mapId == 10)
            {
                GameScreen.Lists.SendCmd50(9, -1);
                return;
            }
            GameController.ShowLoading();
            GameScreen.Games.SendCmdM1(9);
        }
    }
}
