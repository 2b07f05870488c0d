using System;
using Game.Foundation;

namespace Game.Screens
{
    // What the guide's asset lesson asks of the asset screen; each fails naming itself until the
    // screen is built.
    public partial class AssetLoadingScreen
    {
        // The column (X) and row (Y) of an item.
        public SlotEntry ItemCell(int index) { throw new NotImplementedException("AssetLoadingScreen.ItemCell"); }
        public int CellSize() { throw new NotImplementedException("AssetLoadingScreen.CellSize"); }
        // The view offset: the screen's two offsets minus its two scroll values.
        public int ViewOffsetX() { throw new NotImplementedException("AssetLoadingScreen.ViewOffsetX"); }
        public int ViewOffsetY() { throw new NotImplementedException("AssetLoadingScreen.ViewOffsetY"); }
    }
}
