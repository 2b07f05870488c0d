using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Visiting another player's farm under its guard's eye: produce collected at the troughs,
    // the takes a visitor on a guarded farm records (sent only when the visit ends), leaving,
    // and being caught (the recorded takes are dropped).
    public partial class FarmScreen
    {
        // The tile triggers of the troughs: group 1 (tile 87) with troughSpotsA, group 2 (tile
        // 86) with troughSpotsB; index is the trough's place in its row. Every animal of the
        // trough's kind with produce gives it up; those of the trough's group are collected.
        public void CollectAtSpot(int group, int index, ObjectList spots)
        {
            if (spots == null || index < 0 || index >= spots.Count())
                return;
            if (!IsOwnFarm())
            {
                GuardEntity.ChaseVisitors = 1;
                if (pendingVisits == null)
                    pendingVisits = new ObjectList();
            }
            int kind = ((SlotEntry)spots.Get(index)).Value;
            SlotEntry anchor = group == 1 ? FollowerActor.TroughAnchor : FieldEntity.TroughAnchor;
            for (int i = 0; animals != null && i < animals.Count(); i++)
            {
                MapEntity animal = animals.Get(i) as MapEntity;
                if (animal == null || animal.Kind != kind || animal.StateValue <= 0)
                    continue;
                animal.StateValue = 0;
                TableRecord record = DataTables.FindC(animal.Kind);
                if (record != null && KindGroup(record) == group && (group == 1 || group == 2))
                    CollectAnimalProduce(animal, anchor);
            }
        }

        // One animal's produce: on another's farm a visitor's take (recorded while the farm is
        // guarded, sent at once while not); on the own farm request 74 at once.
        public void CollectAnimalProduce(MapEntity animal, SlotEntry anchor)
        {
            if (GuardEntity.ChaseVisitors != 0 && !IsOwnFarm())
            {
                if (anchor != null)
                    GameController.AddFloatingLabel(FarmTexts.visitorTakeText, anchor.X, anchor.Y - 25, -1, 1, -1);
                if (GuardEntity.Count > 0)
                {
                    if (pendingVisits == null)
                        pendingVisits = new ObjectList();
                    pendingVisits.Add(new ProduceCollectAction(animal));
                    return;
                }
            }
            ItemRequests.GetInstance().SendCmd74(ownerId, animal.id);
        }

        // Leaving the visit: the recorded takes are sent, the chosen feeds cleared, and the
        // player goes back to the own farm.
        public void FlushPendingVisits()
        {
            ObjectList recorded = pendingVisits;
            pendingVisits = null;
            for (int i = 0; recorded != null && i < recorded.Count(); i++)
                ((IUiAction)recorded.Get(i)).Run();
            FieldEntity.SelectedItem = -1;
            GuardEntity.SelectedItem = -1;
            RightCommand = null;
            ListRequests.GetInstance().SendCmd50(25, 0);
        }

        // Caught by the guard: the recorded takes are dropped, then the visit ends.
        public void CancelPendingVisits()
        {
            pendingVisits = null;
            FlushPendingVisits();
        }
    }
}
