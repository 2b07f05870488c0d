using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // What the tile triggers open on the farm: the farm screen's operations.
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

        static void FarmFlushPendingVisits() { FarmScreen.GetInstance().FlushPendingVisits(); }
        static void FarmOpenStorage() { FarmScreen.GetInstance().OpenStorage(); }
        static void FarmOpenShop() { FarmScreen.GetInstance().OpenShop(); }

        // A trough of the group: its place in the row is its tile's distance from the group's
        // trough anchor; without an anchor there is no trough row.
        static void FarmCollectAtTrough(int group, int x, int y)
        {
            SlotEntry anchor = group == 1 ? FollowerActor.TroughAnchor : FieldEntity.TroughAnchor;
            if (anchor == null)
                return;
            int index = GetTileIndex(x, y) - GetTileIndex(anchor.X, anchor.Y);
            FarmScreen.GetInstance().CollectAtSpot(group, index, group == 1 ? FarmScreen.troughSpotsA : FarmScreen.troughSpotsB);
        }
    }

    public partial class GameScreen
    {
        // The map id the exit triggers were last taken on; -1 none.
        public static int lastTriggerMap = -1;
    }
}
