using System;
using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // What the farm screen's commands call of its replies, stock and visits that is still to
    // come: each fails naming itself.
    public partial class FarmScreen
    {
        public static SlotEntry FindTroughSpot(ObjectList spots, int kind) { throw new NotImplementedException("FarmScreen.FindTroughSpot"); }
        public static MapEntity FindAnimal(int id) { throw new NotImplementedException("FarmScreen.FindAnimal"); }
        public static IconRef FindItemTemplate(int id) { throw new NotImplementedException("FarmScreen.FindItemTemplate"); }
        public static int TemplateCategory(IconRef template) { throw new NotImplementedException("FarmScreen.TemplateCategory"); }
        public static int TemplateKind(IconRef template) { throw new NotImplementedException("FarmScreen.TemplateKind"); }
        public void FlushPendingVisits() { throw new NotImplementedException("FarmScreen.FlushPendingVisits"); }
        // A thrown feed piece with its behaviour (the feed piece's view).
        static object NewFeedPiece(int x, int y, int itemId, int vx, int vy, int landingY) { throw new NotImplementedException("FeedPieceView"); }
    }
}
