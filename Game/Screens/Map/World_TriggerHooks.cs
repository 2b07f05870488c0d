using System;
using Game.Foundation;

namespace Game.Screens
{
    // What the tile triggers open and that is still to come: each fails loudly with the name of
    // the operation it stands for. The work that builds one deletes its entry here.
    public partial class World
    {
        static Exception NotBuiltTrigger(string member)
        {
            return new NotImplementedException(member);
        }

        // The farm's operations (21 is the second in-game screen's).
        static void FarmFlushPendingVisits() { throw NotBuiltTrigger("FarmScreen.FlushPendingVisits"); }
        static void FarmOpenStorage() { throw NotBuiltTrigger("FarmScreen.OpenStorage"); }
        static void FarmOpenShop() { throw NotBuiltTrigger("FarmScreen.OpenShop"); }
        static void FarmCollectAtTrough(int group, int x, int y) { throw NotBuiltTrigger("FarmScreen.CollectAtSpot"); }
    }

    public partial class World
    {
        static void FarmOnLeaveFarm() { FarmScreen.OnLeaveFarm(); }

        // The farm entrance: the farm held from the last reply, or a request for the own farm.
        static void FarmEntrance()
        {
            GameCharacter player = GameSettings.Player;
            if (FarmScreen.cells == null)
            {
                GameController.ShowLoading();
                if (player != null)
                    FarmScreen.GetInstance().RequestFarm(player.id, true);
                return;
            }
            FarmScreen.GetInstance().EnterFarm(FarmScreen.ownerId, FarmScreen.cells, FarmScreen.animals, FarmScreen.extraColumnsA, FarmScreen.extraColumnsB);
        }

        static void FarmShowItemMenuByKind(int category, int kind) { FarmScreen.GetInstance().ShowItemMenuByKind(category, kind); }
    }

    public partial class GameScreen
    {
        // The map id the exit triggers were last taken on; -1 none.
        public static int lastTriggerMap = -1;
    }
}
