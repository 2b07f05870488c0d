using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The stats page of the character sheet: the row fills the page with six labelled bars, one
    // row height of a seventh of the page apart, the first labelled with the level byte.
    public class CharacterStatsRow : GridRow
    {
        // The seven stat bytes; the rows show 5, 0, 1, 4, 2 and 3, the first row's label 6.
        public readonly SevenByteRecord stats;

        public CharacterStatsRow(string label, IUiAction action, SevenByteRecord stats)
            : base(label, action)
        {
            this.stats = stats;
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            int h = (TextListScreen.panelHeight - ScreenBase.topReserve - 2 * UiComponent.LayoutValueA) / 7;
            int x0 = TextListScreen.panelWidth / 2 + 7;
            GameImage bar = GameScreen.ProgressBarImage;
            int y0 = h / 2 - (bar != null ? bar.height : 0) / 2;
            string[] labels = ActionTexts.StatLabels;
            IUiPainter painter = GameController.Painter;
            painter.DrawProgressBar(surface, labels[0] + stats.b6, x0, y0, stats.b5);
            painter.DrawProgressBar(surface, labels[1], x0, y0 + h, stats.b0);
            painter.DrawProgressBar(surface, labels[2], x0, y0 + 2 * h, stats.b1);
            painter.DrawProgressBar(surface, labels[3], x0, y0 + 3 * h, stats.b4);
            painter.DrawProgressBar(surface, labels[4], x0, y0 + 4 * h, stats.b2);
            painter.DrawProgressBar(surface, labels[5], x0, y0 + 5 * h, stats.b3);
        }
    }
}
