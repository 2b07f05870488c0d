using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // Receives the chat panel's lines.
    public sealed class RecordingListener : TextInputListener
    {
        public readonly List<string> Lines = new List<string>();
        public void OnTextEntered(string text) { Lines.Add(text); }
    }

    // The chat input panel and the dialog panel on the host level's controller (its fonts and
    // painter): each case starts from a closed chat panel and no dialog panel on a screen of the
    // case's size, and puts the controller's screen size back at its end.
    public static class PanelProbe
    {
        static int savedWidth, savedHeight, savedFullHeight, savedCenterX, savedCenterY, savedUnit, savedCommandWidth;
        public static RecordingListener Listener;

        static void Begin(int width, int height, int unit)
        {
            savedWidth = GameController.ScreenWidth;
            savedHeight = GameController.ScreenHeight;
            savedFullHeight = GameController.FullHeight;
            savedCenterX = GameController.CenterX;
            savedCenterY = GameController.CenterY;
            savedUnit = UiComponent.Unit;
            savedCommandWidth = ScreenBase.softButtonWidth;
            ChatInputPanel.ResetForTests();
            DialogPanel.Instance = null;
            GameController.OverlayPanel = null;
            GameController.ActiveDialog = null;
            GameController.ScreenWidth = width;
            GameController.ScreenHeight = height;
            GameController.FullHeight = height;
            GameController.CenterX = width / 2;
            GameController.CenterY = height / 2;
            UiComponent.Unit = unit;
            ScreenBase.softButtonWidth = 120;
            Listener = new RecordingListener();
        }

        static void End()
        {
            ChatInputPanel.ResetForTests();
            DialogPanel.Instance = null;
            GameController.OverlayPanel = null;
            GameController.ActiveDialog = null;
            GameController.ScreenWidth = savedWidth;
            GameController.ScreenHeight = savedHeight;
            GameController.FullHeight = savedFullHeight;
            GameController.CenterX = savedCenterX;
            GameController.CenterY = savedCenterY;
            UiComponent.Unit = savedUnit;
            ScreenBase.softButtonWidth = savedCommandWidth;
        }

        // ---- Chat input panel -----------------------------------------------------------------

        static string Chat(ChatInputPanel panel)
        {
            return (ChatInputPanel.IsOpen ? "open" : "closed") + " \"" + panel.Field.Text + "\" listener " + (panel.Listener != null ? "set" : "none");
        }

        // "fieldY y fieldWidth w sendX x sendY y" for a field of the given height.
        public static string ChatLayout(int width, int height, int unit, int commandWidth, int barHeight, int fieldHeight)
        {
            Begin(width, height, unit);
            int savedBar = UiComponent.CommandBarHeight;
            try
            {
                ScreenBase.softButtonWidth = commandWidth;
                UiComponent.CommandBarHeight = barHeight;
                ChatInputPanel panel = ChatInputPanel.GetInstance();
                panel.Field.Height = fieldHeight;
                panel.Layout();
                return "fieldY " + panel.Field.Y + " fieldWidth " + panel.Field.Width + " sendX " + panel.SendCommand.OptionA + " sendY " + panel.SendCommand.OptionB;
            }
            finally
            {
                UiComponent.CommandBarHeight = savedBar;
                End();
            }
        }

        // The panel's state after Open with each key in turn, while a modal dialog is shown or not.
        public static string[] ChatOpen(int[] keys, bool dialogShown)
        {
            Begin(960, 640, 2);
            try
            {
                if (dialogShown)
                    GameController.ActiveDialog = new RecordingScreen("dialog");
                ChatInputPanel panel = ChatInputPanel.GetInstance();
                List<string> states = new List<string>();
                foreach (int key in keys)
                {
                    panel.Open(key, Listener);
                    states.Add(Chat(panel));
                }
                return states.ToArray();
            }
            finally
            {
                End();
            }
        }

        // Opens the panel with "h", then for each step routes the key through the controller (0:
        // runs the send command instead): every state, the lines the listener got and whether the
        // current screen saw a key.
        public static string[] ChatRoute(int[] steps, bool withListener)
        {
            Begin(960, 640, 2);
            try
            {
                ChatInputPanel panel = ChatInputPanel.GetInstance();
                List<string> states = new List<string>();
                panel.Open('h', withListener ? Listener : null);
                states.Add(Chat(panel));
                foreach (int step in steps)
                {
                    if (step == 0)
                        panel.SendCommand.Action.Run();
                    else
                        GameController.RouteKey(step);
                    states.Add((step == 0 ? "send: " : "") + Chat(panel));
                }
                foreach (string line in Listener.Lines)
                    states.Add("listener got \"" + line + "\"");
                foreach (string call in RecordingScreen.Trace)
                    states.Add("screen " + call);
                return states.ToArray();
            }
            finally
            {
                End();
            }
        }

        // Whether the main menu, the chat and the quick menu may open with the chat panel closed
        // and open, over the game screen.
        public static string ChatPermissions()
        {
            Begin(960, 640, 2);
            int mode = GameSettings.GameMode;
            ScreenBase current = GameController.CurrentScreen;
            try
            {
                GameSettings.GameMode = 9;
                GameController.CurrentScreen = GameScreen.GetInstance();
                string closed = GameController.CanOpenMainMenu() + " " + GameController.CanOpenChat() + " " + GameController.CanOpenQuickMenu();
                ChatInputPanel.GetInstance().Open('x', Listener);
                return closed + " / " + GameController.CanOpenMainMenu() + " " + GameController.CanOpenChat() + " " + GameController.CanOpenQuickMenu();
            }
            finally
            {
                GameController.CurrentScreen = current;
                GameSettings.GameMode = mode;
                End();
            }
        }

        // ---- Dialog panel ---------------------------------------------------------------------

        // Pictures 1.. of the given sizes (no texture: the layout reads their sizes).
        static ObjectTable Pictures(int[] sizes)
        {
            ObjectTable table = new ObjectTable();
            for (int i = 0; i + 1 < sizes.Length; i += 2)
            {
                GameImage image = new GameImage();
                image.width = sizes[i];
                image.height = sizes[i + 1];
                table.Put("" + (i / 2 + 1), image);
            }
            return table;
        }

        static DialogPanel Open(string title, string text, int reply, int[] pictureSizes)
        {
            DialogPanel panel = DialogPanel.GetInstance();
            panel.Open(Pictures(pictureSizes), title, text, (sbyte)reply);
            panel.Show();
            return panel;
        }

        public static int LineHeight(int unit)
        {
            Begin(960, 640, unit);
            try
            {
                DialogPanel.GetInstance();
                return DialogPanel.LineHeight;
            }
            finally
            {
                End();
            }
        }

        // The width of the text in the dialog panel's font of that kind (4 or 11).
        public static int FontWidth(int font, string text) { return (font == 4 ? GameController.Font4 : GameController.Font11).StringWidth(text); }

        // { the list menu's strip height, UiComponent.LayoutValueA }.
        public static int[] Metrics() { return new int[] { ListMenu.stripHeight, UiComponent.LayoutValueA }; }

        // The panel's geometry after Open, then one line per text entry ("text x y 'text' colour
        // c") and picture entry ("picture n x y w h").
        public static string[] DialogOpen(int width, int height, string title, string text, int reply, int[] pictureSizes)
        {
            Begin(width, height, 2);
            try
            {
                DialogPanel panel = Open(title, text, reply, pictureSizes);
                List<string> lines = new List<string>();
                lines.Add("left " + panel.left + " top " + panel.top + " width " + panel.width + " height " + panel.height + " margin " + panel.margin +
                          " cursorY " + panel.cursorY + " titleWidth " + panel.titleWidth + " maxScroll " + DialogPanel.MaxScroll);
                string command = panel.LeftCommand == null ? "none" : panel.LeftCommand.Label + " " +
                    (panel.LeftCommand.Action is DialogReplyAction ? "reply " + ((DialogReplyAction)panel.LeftCommand.Action).Value : "other");
                lines.Add("command " + command);
                for (int i = 0; i < panel.textLines.Count(); i++)
                {
                    TextElement line = (TextElement)panel.textLines.Get(i);
                    lines.Add("text " + line.x + " " + line.y + " '" + line.text + "' colour " + line.colour);
                }
                for (int i = 0; i < panel.pictures.Count(); i++)
                {
                    PictureEntry picture = (PictureEntry)panel.pictures.Get(i);
                    lines.Add("picture " + picture.number + " " + picture.x + " " + picture.y + " " + picture.width + " " + picture.height);
                }
                return lines.ToArray();
            }
            finally
            {
                End();
            }
        }

        // A touch on the close box, then frames of input: for each frame whether the panel is
        // still the overlay and the shared instance.
        public static string[] DialogClose(int dx, int dy, int frames)
        {
            Begin(960, 640, 2);
            try
            {
                DialogPanel panel = Open("Title", "Hello", -1, new int[0]);
                int boxX = GameController.CenterX + panel.width / 2 - 30 * UiComponent.Unit;
                GameController.OnPointerPressed(boxX + dx, panel.top + dy);
                List<string> states = new List<string>();
                for (int i = 0; i < frames; i++)
                {
                    panel.ProcessInput();
                    GameController.PointerPressed = false;
                    GameController.PointerReleased = false;
                    states.Add((GameController.OverlayPanel == panel ? "overlay" : "gone") + " " + (DialogPanel.Instance == panel ? "instance" : "none") +
                               " closing " + panel.closing);
                }
                GameController.PointerHeld = false;
                return states.ToArray();
            }
            finally
            {
                GameController.PointerHeld = false;
                End();
            }
        }

        // `lines` lines of text; the key slot held for the frames: the target and shown scroll
        // after each frame, then the maximum.
        public static string[] DialogKeys(int lines, int slot, int frames)
        {
            Begin(960, 640, 2);
            try
            {
                StringBuilder text = new StringBuilder();
                for (int i = 0; i < lines; i++)
                    text.Append(DialogMarkup.LineBreak + "line " + i);
                DialogPanel panel = Open("Title", text.ToString(), -1, new int[0]);
                List<string> states = new List<string>();
                GameController.KeyHeld[slot] = true;
                for (int i = 0; i < frames; i++)
                {
                    panel.ProcessInput();
                    states.Add(DialogPanel.TargetScroll + " " + DialogPanel.ShownScroll);
                }
                states.Add("max " + DialogPanel.MaxScroll);
                return states.ToArray();
            }
            finally
            {
                GameController.KeyHeld[slot] = false;
                End();
            }
        }

        // `lines` lines of text, the target set to `target`: after each frame of input the shown
        // scroll and the last easing step ("shown step").
        public static string[] DialogSettle(int lines, int target, int frames)
        {
            Begin(960, 640, 2);
            try
            {
                StringBuilder text = new StringBuilder();
                for (int i = 0; i < lines; i++)
                    text.Append(DialogMarkup.LineBreak + "line " + i);
                DialogPanel panel = Open("Title", text.ToString(), -1, new int[0]);
                DialogPanel.TargetScroll = target;
                List<string> states = new List<string>();
                for (int i = 0; i < frames; i++)
                {
                    panel.ProcessInput();
                    states.Add(DialogPanel.ShownScroll + " " + DialogPanel.LastStep);
                }
                return states.ToArray();
            }
            finally
            {
                End();
            }
        }

        // `lines` lines of text, the view shown at `shown` (target too) gliding at `velocity`:
        // after each frame of input "shown target velocity".
        public static string[] DialogGlide(int lines, int shown, int velocity, int frames)
        {
            Begin(960, 640, 2);
            try
            {
                StringBuilder text = new StringBuilder();
                for (int i = 0; i < lines; i++)
                    text.Append(DialogMarkup.LineBreak + "line " + i);
                DialogPanel panel = Open("Title", text.ToString(), -1, new int[0]);
                DialogPanel.ShownScroll = DialogPanel.TargetScroll = shown;
                panel.velocity = velocity;
                List<string> states = new List<string>();
                for (int i = 0; i < frames; i++)
                {
                    panel.ProcessInput();
                    states.Add(DialogPanel.ShownScroll + " " + DialogPanel.TargetScroll + " " + panel.velocity);
                }
                states.Add("max " + DialogPanel.MaxScroll);
                return states.ToArray();
            }
            finally
            {
                End();
            }
        }
    }
}
