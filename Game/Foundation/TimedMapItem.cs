using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Foundation
{
    // An object on a tile of the multi-list screen's map that runs for the hours of its item
    // record (DataTables.FindB): its name, up to three markers and, while the screen's tile
    // cursor rests on its tile, a panel with a progress bar, the time left and a time bar. The
    // record's hours are its c field, the extra hours its d field; its name is the text drawn.
    public class TimedMapItem : UiElement
    {
        public const string TimeSeparator = ":";
        public const string ReadyText = "Ready";
        public const string DoneText = "Done";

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
        public int textIndex;
        // On the farm: the code written into the ground layer at the cell's tile, and the growth
        // stage (0..4 growing, 5 ripe, 6 withered or harvested).
        public sbyte groundCode;
        public int cropStage;

        // The record id whose absence was logged; -1 none.
        int reportedRecord = -1;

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
            // The crop of a farm cell: one frame of the crop sheet per growth stage, standing on
            // the cell's point.
            SpriteSheet crops = FarmScreen.cellSheet;
            if (crops != null && cropStage >= 0 && cropStage < crops.frameCount)
                crops.DrawFrame(cropStage, x * s, y * s, 0, DrawSurface.HCenter | DrawSurface.Bottom, surface);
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
            UiFont font = GameController.Font7;
            DrawName(surface, font, record, x * s, y * s);
            int hours = record.valueA, extraHours = record.valueB;
            if ((extraHours > 0 && elapsedMinutes > (hours + extraHours) * 60) || stage == 100 || elapsedMinutes < 0)
                return;
            if (markerB)
                surface.DrawImage(FarmScreen.CellImage(1), (x + 5) * s, (y - 2) * s, DrawSurface.HCenter | DrawSurface.VCenter);
            if (markerA)
                surface.DrawImage(FarmScreen.CellImage(0), (x - 7) * s, y * s, DrawSurface.HCenter | DrawSurface.VCenter);
            if (FarmScreen.cursor == null || FarmScreen.cursor.X != tileX || FarmScreen.cursor.Y != tileY)
                return;
            int px = tileX * 24, py = tileY * 24;
            DrawName(surface, font, record, px * s - 3, (py - 40) * s);
            surface.SetColor(0x000001);
            surface.FillRect((px - 4) * s, (py - 38) * s, 31 * s, 4 * s);
            surface.SetColor(0x00FF00);
            surface.FillRect((px - 3) * s, (py - 37) * s, (percent * 30 / 100) * s, 3 * s);
            surface.SetColor(0x26582A);
            surface.DrawRect((px - 4) * s, (py - 38) * s, 31 * s, 4 * s);

            string time = TimeText(hours);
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

        static void DrawName(DrawSurface surface, UiFont font, MapObjectType record, int x, int y)
        {
            if (font != null && record.name != null)
                // Centred on x with its bottom at y.
                font.DrawString(surface, record.name, x, y - font.LineHeight(), TextAlign.Centre);
        }
    }
}
