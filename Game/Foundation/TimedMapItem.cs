using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // An object on a tile of the multi-list screen's map that runs for the hours of its item
    // record (DataTables.FindB): the record's frame textIndex, up to three markers and, while the
    // screen's tile cursor rests on its tile, a panel with the record's frame 7, a progress bar,
    // the time left and a time bar. The record's hours are its valueC, the extra hours its valueD
    // (on the farm: the crop's grow and ripe times). The record's frames are drawn from the data
    // tables' item images through their frame table (MapObjectType.DrawFrame).
    public class TimedMapItem : UiElement
    {
        public const string TimeSeparator = ":";
        public const string ReadyText = "Ready";
        public const string DoneText = "Done";
        // The record's frame the panel shows.
        public const int PanelFrame = 7;

        public int reservedA;
        public int reservedB;
        public int tileX;
        public int tileY;
        // The item record's id; -1 for none.
        public int recordId = -1;
        public short elapsedMinutes;
        public long elapsedSeconds;
        public bool slotFlag;
        public bool markerA;
        public bool markerB;
        public bool markerC;
        // 100: finished.
        public sbyte stage;
        // 0 to 100.
        public sbyte percent;
        // Which of the record's frames stands on the item.
        public int textIndex;
        // On the farm: the code written into the ground layer at the cell's tile.
        public sbyte groundCode;

        // On the farm the growth stage (0..4 growing, 5 ripe, 6 withered or harvested) is the
        // frame shown: the crop's record holds a frame per stage.
        public int cropStage
        {
            get { return textIndex; }
            set { textIndex = value; }
        }

        // The record id whose absence was logged, and the frame whose absence was logged; -1 none.
        int reportedRecord = -1;
        int reportedFrame = -1;

        public override void Paint(DrawSurface surface)
        {
            int s = scale;
            float cameraX = MapCamera.instance == null ? 0f : MapCamera.instance.x;
            if ((float)(x * s) < cameraX - 10 || (float)(x * s) > cameraX + GameController.ScreenWidth + 10)
                return;
            if (markerC)
                surface.DrawImage(FarmScreen.markImage, (x - 13) * s, (y - 18) * s, 0);
            if (recordId == -1)
                return;
            MapObjectType record = DataTables.FindB(recordId);
            if (record == null)
            {
                if (reportedRecord != recordId)
                {
                    reportedRecord = recordId;
                    Debug.LogError("Timed map item at " + tileX + "," + tileY + ": item record " + recordId + " is not in the tables; it is not drawn");
                }
                return;
            }
            DrawRecordFrame(surface, record, textIndex, x * s, y * s);
            int hours = record.valueC, extraHours = record.valueD;
            if ((extraHours > 0 && elapsedMinutes > (hours + extraHours) * 60) || stage == 100 || elapsedMinutes < 0)
                return;
            if (markerB)
                surface.DrawImage(FarmScreen.CellImage(1), (x + 5) * s, (y - 2) * s, DrawSurface.HCenter | DrawSurface.VCenter);
            if (markerA)
                surface.DrawImage(FarmScreen.CellImage(0), (x - 7) * s, y * s, DrawSurface.HCenter | DrawSurface.VCenter);
            if (FarmScreen.cursor == null || FarmScreen.cursor.X != tileX || FarmScreen.cursor.Y != tileY)
                return;
            int px = tileX * 24, py = tileY * 24;
            DrawRecordFrame(surface, record, PanelFrame, px * s - 3, (py - 40) * s);
            surface.SetColor(0x000001);
            surface.FillRect((px - 4) * s, (py - 38) * s, 31 * s, 4 * s);
            surface.SetColor(0x00FF00);
            surface.FillRect((px - 3) * s, (py - 37) * s, (percent * 30 / 100) * s, 3 * s);
            surface.SetColor(0x26582A);
            surface.DrawRect((px - 4) * s, (py - 38) * s, 31 * s, 4 * s);

            string time = TimeText(hours);
            UiFont font = GameController.Font7;
            if (font != null)
                font.DrawString(surface, time, (px + 5) * s, (py - 40) * s - UiComponent.FontHeight5, TextAlign.Left);

            surface.SetColor(0x000001);
            surface.FillRect((px - 4) * s, (py - 32) * s, 31 * s, 4 * s);
            surface.SetColor(0xFFFF00);
            surface.FillRect((px - 3) * s, (py - 31) * s, TimeBarWidth(elapsedMinutes, hours) * s, 3 * s);
            surface.SetColor(0x26582A);
            surface.DrawRect((px - 4) * s, (py - 32) * s, 31 * s, 4 * s);

            SpriteSheet sheet = FarmScreen.cellSheet;
            if (sheet == null)
                return;
            if (markerB)
                sheet.DrawFrameSimple(1, (markerA ? px + 11 : px + 5) * s, (py - 22) * s, 0, surface);
            if (markerA)
                sheet.DrawFrameSimple(0, (markerB ? px - 2 : px + 4) * s, (py - 22) * s, 0, surface);
        }

        // The hours and minutes left, or once the minutes run reach the hours, the fixed text of
        // the stage (ready below stage 1, else done).
        public string TimeText(int hours)
        {
            if (elapsedMinutes >= hours * 60)
                return stage < 1 ? ReadyText : DoneText;
            long remaining = hours * 3600L - elapsedSeconds;
            if (remaining < 0)
                remaining = 0;
            return remaining / 3600 + TimeSeparator + remaining / 60 % 60;
        }

        // The yellow bar's width in units: the share of the hours run, at least 1, at most 29
        // until the time is over, then 30. Hours of 0 or less count as over at once.
        public static int TimeBarWidth(int elapsedMinutes, int hours)
        {
            int total = hours * 60;
            if (total <= 0 || elapsedMinutes > total)
                return 30;
            int w = (elapsedMinutes * 100 / total) * 30 / 100;
            if (w < 1)
                w = 1;
            return w > 29 ? 29 : w;
        }

        // Frame k of the record, centred on x with its bottom at y. A record, frame table or item
        // image that does not hold the frame (server data) is logged once per item and frame and
        // the frame is left out, so the item and the map around it still draw.
        void DrawRecordFrame(DrawSurface surface, MapObjectType record, int k, int x, int y)
        {
            string missing = MissingFrame(record, k);
            if (missing == null)
            {
                record.DrawFrame(surface, k, x, y, DrawSurface.HCenter | DrawSurface.Bottom);
                return;
            }
            int key = recordId * 8 + k;
            if (reportedFrame == key)
                return;
            reportedFrame = key;
            Debug.LogError("Timed map item at " + tileX + "," + tileY + ": frame " + k + " of item record " + recordId + " " + missing + "; it is not drawn");
        }

        // Why frame k of the record cannot be drawn, or null when it can.
        static string MissingFrame(MapObjectType record, int k)
        {
            short[] frames = record.frames;
            if (frames == null || k < 0 || k >= frames.Length)
                return "is not in the record";
            FrameRegion[] table = DataTables.FrameTable;
            int id = frames[k];
            if (table == null || id < 0 || id >= table.Length || table[id] == null)
                return "names the frame " + id + ", which the frame table does not hold";
            GameImage[] images = DataTables.ItemImages;
            int image = table[id].imageId;
            if (images == null || image < 0 || image >= images.Length)
                return "is on the item image " + image + ", which the tables do not hold";
            return null;
        }
    }
}
