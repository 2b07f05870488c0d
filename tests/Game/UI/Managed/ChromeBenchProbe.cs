using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // What the UI benchmark's chrome pair runs (bench/GameUiBenchmark.cpp): one frame of a
    // screen's chrome at scale 2 on 960 x 640 (the top bar of the game screen, three command
    // buttons in their slots, the bottom bar and three soft keys, and the hit tests of the soft
    // keys, the command buttons and the corner buttons with a finger held on the left key)
    // against replaying the surface and text calls of that frame's drawing, recorded once. Both
    // draw on a real surface; texts need the GUI pass, so on both sides the fonts take their calls
    // without drawing them.
    public static class ChromeBenchProbe
    {
        static UiPainter painter;
        static DrawSurface surface;
        static SurfaceRecording recording;
        static SoftCommand[] buttons, keys;
        static RecordingFont[] fonts;

        // Answers the number of recorded calls of one frame (-1 when the painter could not be
        // made).
        public static int Prepare()
        {
            painter = PainterProbe.Painter(2);
            if (painter == null || painter.pictures.softKeySheet == null)
                return -1;
            painter.LoadScreenImages();
            GameController.Painter = painter;
            UiComponent.CommandBarHeight = painter.scale.CommandBarHeight;
            ScreenBase.iconSheet = new SpriteSheet(PainterPictures.Picture(PainterPictures.ChatButtonName), painter.scale.MenuButtonWidth,
                                                   painter.scale.MenuButtonHeight);
            fonts = new RecordingFont[] { new RecordingFont(0) { draw = false }, new RecordingFont(9) { draw = false } };
            GameController.Font0 = fonts[0];
            GameController.Font9 = fonts[1];
            UiComponent.FontHeight0 = (sbyte)fonts[0].LineHeight();
            GameController.ScreenWidth = 960;
            GameController.ScreenHeight = GameController.FullHeight = 640;
            GameController.CenterX = 480;
            GameController.TopOffset = 0;
            ScreenBase.unreadCount = 1;
            // Logged in: the chat and the two right-hand buttons show.
            GameSettings.GameMode = 0;
            GameController.CurrentScreen = GameScreen.GetInstance();
            painter.ApplyScaleMetrics();
            painter.Relayout();
            buttons = new SoftCommand[3];
            keys = new SoftCommand[3];
            for (int k = 0; k < 3; k++)
            {
                buttons[k] = new SoftCommand("Button " + k, new ChromeAction("button " + k));
                keys[k] = new SoftCommand("Key " + k, new ChromeAction("key " + k));
            }
            GameController.OnPointerPressed(90, 600);
            surface = new DrawSurface();
            Frame();
            recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            recording.surface = surface;
            surface.Recorder = recording;
            foreach (RecordingFont font in fonts)
                font.recording = recording;
            Draw();
            foreach (RecordingFont font in fonts)
                font.recording = null;
            surface.Recorder = null;
            recording.Freeze();
            return recording.images.Count;
        }

        static void Draw()
        {
            painter.DrawScreenFrame(surface);
            painter.DrawCommandButtons(surface, buttons[0], buttons[1], buttons[2]);
            painter.DrawBottomBar(surface);
            painter.DrawSoftKeys(surface, keys[0], keys[1], keys[2]);
        }

        static void Frame()
        {
            painter.HandleSoftKeys(keys[0], keys[1], keys[2]);
            painter.HitTestCommandButtons(buttons[0], buttons[1], buttons[2]);
            painter.HandleHudButtons();
            Draw();
        }

        public static int ThroughPainter()
        {
            Frame();
            return 0;
        }

        public static int Replayed()
        {
            recording.Replay(surface);
            return 0;
        }
    }
}
