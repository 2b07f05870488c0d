using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // GetTileLabel over a one-cell map holding each code in turn, with the label set and the
    // phase value given; "<null>" for no label. References: the set's 27 labels, the items of
    // entry 299, entries 73 and 74 and the marked-tile text.
    public static class TileLabelProbe
    {
        public static string[] Labels(int scale, int alternate, int phase, int[] codes)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            painter.SelectLabelSet(alternate != 0);
            GameController.PhaseValue = phase;
            World.mapWidth = 1;
            World.mapHeight = 1;
            World.tileSize = 24;
            List<string> labels = new List<string>();
            foreach (int code in codes)
            {
                World.tileCodes = new sbyte[] { (sbyte)code };
                string label = painter.GetTileLabel(5, 5);
                labels.Add(label ?? "<null>");
            }
            GameController.PhaseValue = 0;
            return labels.ToArray();
        }

        public static string[] References(int alternate)
        {
            PainterProbe.UseScale(1);
            List<string> texts = new List<string>(alternate != 0 ? TileLabelSets.Second : TileLabelSets.First);
            texts.Add(GameTexts.Text73);
            texts.Add(GameTexts.Text74);
            texts.Add(UiPainter.MarkedTileText);
            texts.Add(GameTexts.List299.Length.ToString());
            texts.AddRange(GameTexts.List299);
            return texts.ToArray();
        }

        // Outside the map: a point past the one cell.
        public static string Outside(int scale)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            painter.SelectLabelSet(false);
            World.mapWidth = 1;
            World.mapHeight = 1;
            World.tileCodes = new sbyte[] { 3 };
            return painter.GetTileLabel(30, 5) ?? "<null>";
        }
    }
}
