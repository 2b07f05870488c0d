using Game.Foundation;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The map screen's painting: the map layers under the map zoom (about the origin), the
    // column labels of the board maps, the objects, the sliding announcement, then the chrome.
    public partial class GameScreen
    {
        // The column labels of maps 10 and 19 and of custom maps that ask for them.
        public static readonly string[] ColumnLabels = { "A", "B", "C", "D", "E", "F" };

        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
            if (!GuideWaiting())
                base.Paint(surface);
        }

        // The fishing lines are drawn between the map and its objects, outside the zoom.
        public override void PaintContent(DrawSurface surface)
        {
            Matrix4x4 before = World.OpenZoomedMap(surface);
            GUI.matrix = before;
            PaintFishingLines(surface);
            World.ApplyMapZoom();
            if (World.mapId == 10 || World.mapId == 19 || (World.customMapId != -1 && World.customLabels))
                PaintColumnLabels(surface);
            World world = GameController.World;
            if (world != null)
                world.PaintObjects(surface);
            PaintAnnouncement(surface);
            World.CloseZoomedMap(surface, before);
        }

        // All labels, or all but the last in layout variant 2.
        public static int ColumnLabelCount()
        {
            return GameController.LayoutVariant == 2 ? ColumnLabels.Length - 1 : ColumnLabels.Length;
        }

        // The centre x of label i: the row starts 24 x scale further right in every variant but
        // 0, another 24 in variant 2.
        public static int ColumnLabelX(int i)
        {
            int variant = GameController.LayoutVariant;
            return (179 + (variant != 0 ? 24 : 0) + (variant == 2 ? 24 : 0) + 48 * i + 48) * UiComponent.Unit;
        }

        internal void PaintColumnLabels(DrawSurface surface)
        {
            UiFont font = GameController.Font5;
            int y = 60 * UiComponent.Unit - 5;
            for (int i = 0; i < ColumnLabelCount(); i++)
                font.DrawString(surface, ColumnLabels[i], ColumnLabelX(i), y, TextAlign.Centre);
        }

        // ---- Announcements --------------------------------------------------------------------

        // Queued; the timer starts only when none was running.
        public void AddAnnouncement(string text)
        {
            announcements.Add(text);
            if (announceTimer == 0)
                announceTimer = announceFrames;
        }

        // One frame of the timer: at 0 the first announcement goes and the next one starts.
        internal void StepAnnouncements()
        {
            if (announceTimer <= 0)
                return;
            announceTimer--;
            if (announceTimer != 0)
                return;
            if (announcements.Count() > 0)
                announcements.RemoveAt(0);
            if (announcements.Count() > 0)
                announceTimer = announceFrames;
        }

        // The first announcement's x: it comes in from the right edge, halving its way to the
        // left edge every frame for ten frames.
        public int AnnouncementX()
        {
            int e = announceFrames - announceTimer;
            if (e > 10)
                e = 10;
            if (e < 0)
                e = 0;
            return (GameController.ScreenWidth >> e) + 3;
        }

        void PaintAnnouncement(DrawSurface surface)
        {
            if (announcements.Count() == 0)
                return;
            GameController.Font1.DrawString(surface, (string)announcements.Get(0), AnnouncementX(), 2, TextAlign.Left);
        }
    }
}
