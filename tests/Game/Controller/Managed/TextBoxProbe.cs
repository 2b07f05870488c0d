using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The text box on the host level's controller at unit 1, on a 960-wide screen, inside a list
    // menu of 900 x 500 (the option dialog shows the box), without a notice bar. Each case puts
    // back what it changed.
    public static class TextBoxProbe
    {
        static int savedWidth, savedUnit, savedMenuWidth, savedMenuHeight;
        static sbyte savedNotice;
        static TextBox savedShown;

        static TextBox Begin()
        {
            savedWidth = GameController.ScreenWidth;
            savedUnit = UiComponent.Unit;
            savedNotice = GameController.NoticeBarHeight;
            ListMenu menu = ListMenu.GetInstance();
            savedMenuWidth = menu.width;
            savedMenuHeight = menu.height;
            savedShown = OptionDialog.GetInstance().ShownTextBox;
            GameController.ScreenWidth = 960;
            UiComponent.Unit = 1;
            GameController.NoticeBarHeight = 0;
            menu.width = 900;
            menu.height = 500;
            GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
            RecordingScreen.Trace.Clear();
            TextBox box = new TextBox();
            OptionDialog.GetInstance().ShownTextBox = box;
            return box;
        }

        static void End()
        {
            GameController.ScreenWidth = savedWidth;
            UiComponent.Unit = savedUnit;
            GameController.NoticeBarHeight = savedNotice;
            ListMenu.GetInstance().width = savedMenuWidth;
            ListMenu.GetInstance().height = savedMenuHeight;
            OptionDialog.GetInstance().ShownTextBox = savedShown;
            GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
        }

        static string State(TextBox box)
        {
            int n = box.lines.Count();
            return "lines " + n + " first '" + (n > 0 ? box.lines.Get(0) : "-") + "' last '" + (n > 0 ? box.lines.Get(n - 1) : "-") + "' lineHeight " + box.lineHeight +
                   " height " + box.height + " extent " + box.extent + " max " + (int)TextBox.maxScroll + " target " + (int)TextBox.targetScroll;
        }

        // The plain box after each count of lines is reached ("line 1", "line 2", ...); when
        // awayAt is reached the view is scrolled to the top first.
        public static string[] Lines(int[] counts, int awayAt)
        {
            TextBox box = Begin();
            try
            {
                box.Init(0, 0, 0, 0, false);
                List<string> states = new List<string>();
                states.Add(State(box));
                int added = 0;
                foreach (int count in counts)
                {
                    while (added < count)
                    {
                        if (added == awayAt)
                            TextBox.targetScroll = TextBox.shownScroll = 0;
                        box.SetText("line " + (++added));
                    }
                    states.Add(State(box));
                }
                return states.ToArray();
            }
            finally
            {
                End();
            }
        }

        static void Frame(TextBox box, int kind, int x, int y)
        {
            if (kind == 1)
                GameController.OnPointerPressed(x, y);
            else if (kind == 2)
            {
                GameController.PointerX = x;
                GameController.PointerY = y;
            }
            else if (kind == 3)
                GameController.OnPointerReleased(x, y);
            box.HandleInput();
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
        }

        // The action form with five rows, each row's two actions recorded; then touches, each a
        // press at (x, y), a hold at (x, y + dy) and a release there: after each, the selected
        // row, the shown scroll and the actions run.
        public static string[] Taps(int[] touches)
        {
            TextBox box = Begin();
            try
            {
                box.InitLines(0, 0);
                for (int i = 0; i < 5; i++)
                {
                    box.SetText("row " + i);
                    box.actionsA.Add(new RecordingAction("A" + i));
                    box.actionsB.Add(new RecordingAction("B" + i));
                }
                box.selected = -1;
                List<string> states = new List<string>();
                for (int i = 0; i + 2 < touches.Length; i += 3)
                {
                    int x = touches[i], y = touches[i + 1], dy = touches[i + 2];
                    RecordingScreen.Trace.Clear();
                    float before = TextBox.shownScroll;
                    Frame(box, 1, x, y);
                    Frame(box, 2, x, y + dy / 2);
                    Frame(box, 2, x, y + dy);
                    Frame(box, 3, x, y + dy);
                    states.Add("selected " + box.selected + " moved " + (TextBox.shownScroll - before) + " ran [" + string.Join(" ", RecordingScreen.Trace.ToArray()) + "]");
                }
                return states.ToArray();
            }
            finally
            {
                End();
            }
        }

        // A font that notes what it is asked to draw ("tag text x y") and draws nothing, so the
        // box can be painted outside the engine's GUI pass.
        sealed class BoxFont : UiFont
        {
            public static readonly List<string> Drawn = new List<string>();
            readonly string tag;

            public BoxFont(string tag) : base(0) { this.tag = tag; }

            public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign align)
            {
                Drawn.Add(tag + " " + text + " " + x + " " + y);
            }
        }

        // Two lines painted in the plain form (actionForm false) or the action form: first
        // "lineHeight h font11 f", then the texts drawn, each with the font it was drawn in.
        public static string[] PaintLines(bool actionForm)
        {
            TextBox box = Begin();
            UiFont font11 = GameController.Font11, font16 = GameController.Font16;
            try
            {
                if (actionForm)
                    box.InitLines(0, 0);
                else
                    box.Init(0, 0, 0, 0, false);
                box.SetText("alpha");
                box.SetText("beta");
                BoxFont.Drawn.Clear();
                GameController.Font11 = new BoxFont("11");
                GameController.Font16 = new BoxFont("16");
                DrawSurface surface = new DrawSurface();
                surface.Recorder = new PictureRecorder();
                box.Paint(surface);
                List<string> lines = new List<string>();
                lines.Add("lineHeight " + box.lineHeight + " font11 " + GameController.Font11.LineHeight());
                lines.AddRange(BoxFont.Drawn);
                return lines.ToArray();
            }
            finally
            {
                GameController.Font11 = font11;
                GameController.Font16 = font16;
                End();
            }
        }
    }
}
