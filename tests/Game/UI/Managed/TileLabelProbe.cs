using Game.Areas;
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

        // A start with a stored variant choice: no set selected in this run, option 4 of the
        // options screen (when it exists) holding the stored variant. The label of the code, or
        // what was raised; the painter class's set and the option are put back.
        public static string Unselected(int scale, int storedVariant, int code)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            string[] saved = painter.pictures.tileLabels;
            NoticeScreen notices = storedVariant >= 0 ? NoticeScreen.GetInstance() : NoticeScreen.Instance;
            int savedValue = notices != null ? notices.Values[4] : 0;
            try
            {
                painter.pictures.tileLabels = null;
                if (storedVariant >= 0)
                    notices.Values[4] = storedVariant;
                else if (notices != null)
                    notices.Values[4] = 0;
                World.mapWidth = 1;
                World.mapHeight = 1;
                World.tileSize = 24;
                World.tileCodes = new sbyte[] { (sbyte)code };
                return painter.GetTileLabel(5, 5) ?? "<null>";
            }
            catch (System.Exception failure)
            {
                return failure.GetType().Name;
            }
            finally
            {
                painter.pictures.tileLabels = saved;
                if (notices != null)
                    notices.Values[4] = savedValue;
            }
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
