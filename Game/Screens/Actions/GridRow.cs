using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Base of the rows of the shared grid screen: where a cell's centre is, and whether the row
    // is the selected one while the screen wants its description lines (then the lines are
    // cleared for the row to fill).
    public class GridRow : SoftCommand
    {
        public const int Centred = DrawSurface.HCenter | DrawSurface.VCenter;

        public GridRow(string label, IUiAction action)
            : base(label, action)
        {
        }

        public static int CentreX(int x) { return x + TextListScreen.cellSize / 2; }
        public static int CentreY(int y) { return y + TextListScreen.cellSize / 2; }

        // True, with the lines cleared, when the row at `index` is selected and lines are wanted.
        public static bool TakeSelection(int index)
        {
            if (!TextListScreen.linesWanted || TextListScreen.selected != index)
                return false;
            TextListScreen.ClearLines();
            return true;
        }
    }
}
