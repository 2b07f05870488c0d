using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // What the areas' benchmark runs (bench/GameAreasBenchmark.cpp): one frame (update and
    // paint) of a four-seat table lobby at scale 2 on 960 x 640, every seat occupied, two ready,
    // against one frame of an empty screen (ScreenBase: its update, content and chrome) in the
    // same run. The benchmark calls both inside a repaint pass, so the texts draw with the UI
    // fonts on both sides. Every seat shows a chat bubble above it on the screen (Prepare
    // answers how many lie wholly on it), with the shared bubble pictures loaded.
    public static class AreaBenchProbe
    {
        static AreaBase area;
        static ScreenBase empty;
        static DrawSurface surface;
        // Where the seats stand in the lobby, in its unscaled units (half the screen's pixels):
        // round the table of a 480 x 320 view, so that every bubble is on the screen.
        static readonly int[] SeatX = { 240, 90, 240, 390 };
        static readonly int[] SeatY = { 280, 170, 110, 170 };

        // Answers the number of seats with a bubble (-1 when the painter could not be made).
        public static int Prepare()
        {
            try
            {
                return Make();
            }
            catch (System.Exception failure)
            {
                DebugLog.LogValue("the lobby could not be made: " + failure);
                return -1;
            }
        }

        static int Make()
        {
            // The skin of an OnGUI pass (the default one), which the fonts' labels start from.
            MirelEngine.GUI.skin = null;
            UiPainter painter = PainterProbe.Painter(2);
            if (painter == null)
                return -1;
            painter.LoadScreenImages();
            GameController.Painter = painter;
            UiComponent.Unit = 2;
            GameController.ResourceSet = 2;
            GameTexts.InitTables();
            GameController.LoadSharedImages();
            GameController.Font0 = new UiFont(0);
            GameController.Font1 = new UiFont(1);
            GameController.Font3 = new UiFont(3);
            GameController.Font5 = new UiFont(5);
            GameController.Font16 = new UiFont(16, GameController.LabelFontFile, 0x000000, 0x000000);
            // Leaving the login form lays the screen out at the host's size; the lobby's is
            // set after it (before, it would be undone and every fill cut to a 0 x 0 clip).
            LoginFormExit.Leave();
            GameController.ApplyScreenSize(960, 640);
            GameCharacter player = new GameCharacter();
            player.id = 11;
            GameSettings.Player = player;
            AreaBase.SeatCount = 4;
            ObjectList seats = new ObjectList();
            for (int i = 0; i < 4; i++)
            {
                GameCharacter seat = i == 0 ? player : new GameCharacter();
                seat.id = 11 + i;
                seat.SetName("Seat " + i);
                seat.areaFlag = i % 2 == 1;
                seat.SetPosition(SeatX[i], SeatY[i]);
                seats.Add(seat);
            }
            area = new AreaBase();
            area.JoinTable(3, 4, 11, 500, seats);
            area.Show();
            for (int i = 0; i < 4; i++)
                AreaBase.ShowSpeech("Hello from seat " + i, 1000000, 11 + i);
            empty = new ScreenBase();
            surface = new DrawSurface();
            // A bubble counts when its whole frame lies on the screen (drawn at the unit's scale).
            int bubbles = 0, u = UiComponent.Unit;
            for (int i = 0; i < 4; i++)
            {
                SpeechBubble b = AreaBase.Seat(i).bubble;
                if (b != null && u * b.x - b.width / 2 >= 0 && u * b.x + b.width / 2 <= GameController.ScreenWidth && u * b.y - b.height >= 0 &&
                    u * b.y <= GameController.FullHeight)
                    bubbles++;
            }
            LobbyFrame();
            EmptyFrame();
            OneFillFrame();
            return bubbles;
        }

        public static void LobbyFrame()
        {
            area.Update();
            area.UpdateLobbyCommands();
            area.PaintContent(surface);
            area.PaintSeatObjects(surface);
            AreaBase.PaintBubbles(surface);
            area.Paint(surface);
            surface.ResetState();
        }

        public static void EmptyFrame()
        {
            empty.Update();
            empty.PaintContent(surface);
            empty.Paint(surface);
            surface.ResetState();
        }

        // The empty screen's frame and one white 1 x 1 fill: what drawing anything at all adds
        // to it (the benchmark's reference line).
        public static void OneFillFrame()
        {
            empty.Update();
            empty.PaintContent(surface);
            empty.Paint(surface);
            surface.SetColor(0xFFFFFF);
            surface.FillRect(0, 0, 1, 1);
            surface.ResetState();
        }
    }
}
