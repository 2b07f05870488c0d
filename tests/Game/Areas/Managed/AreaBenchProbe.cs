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
    // same run. Texts need the GUI pass, so the fonts take their calls without drawing them on
    // both sides. Every seat shows a chat bubble (Prepare answers how many), laid out and
    // painted with the label font each frame.
    public static class AreaBenchProbe
    {
        static AreaBase area;
        static ScreenBase empty;
        static DrawSurface surface;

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
            UiPainter painter = PainterProbe.Painter(2);
            if (painter == null)
                return -1;
            painter.LoadScreenImages();
            GameController.Painter = painter;
            UiComponent.Unit = 2;
            GameController.Font0 = new RecordingFont(0) { draw = false };
            GameController.Font1 = new RecordingFont(1) { draw = false };
            GameController.Font3 = new RecordingFont(3) { draw = false };
            GameController.Font5 = new RecordingFont(5) { draw = false };
            GameController.Font16 = new RecordingFont(16, GameController.LabelFontFile, 0x000000, 0x000000) { draw = false };
            GameController.ScreenWidth = 960;
            GameController.ScreenHeight = GameController.FullHeight = 640;
            GameController.CenterX = 480;
            GameController.CenterY = 320;
            LoginFormExit.Leave();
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
                seats.Add(seat);
            }
            area = new AreaBase();
            area.JoinTable(3, 4, 11, 500, seats);
            area.Show();
            for (int i = 0; i < 4; i++)
                AreaBase.ShowSpeech("Hello from seat " + i, 1000000, 11 + i);
            empty = new ScreenBase();
            surface = new DrawSurface();
            int bubbles = 0;
            for (int i = 0; i < 4; i++)
                if (AreaBase.Seat(i).bubble != null)
                    bubbles++;
            LobbyFrame();
            EmptyFrame();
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
    }
}
