using Game.Areas;
using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // Screens that take entered text: the chat panel hands its listener the line the player sends.
    public interface TextInputListener
    {
        void OnTextEntered(string text);
    }

    // The one-line chat entry over the map screens: a text field along the bottom of the screen
    // and a send command beside it. The first key that yields text opens it; an emptied field
    // closes it on the next routed key. The controller routes keys to it while it is open and
    // updates and paints it after the current screen. One shared instance, main thread only.
    public class ChatInputPanel : UiComponent
    {
        // The send command's label and the field's title.
        public const string SendLabel = "Send";
        public const string FieldTitle = "Chat";

        static ChatInputPanel instance;

        // Read by the controller's key routing, update and paint and by the permission checks;
        // cleared by Close, by the controller when the on-screen keyboard goes away and on a
        // lost connection.
        public static bool IsOpen;

        public SoftCommand SendCommand;
        public TextField Field;
        public TextInputListener Listener;
        // Decreased by 1 on every input step while above 0.
        public int Countdown;

        public static ChatInputPanel GetInstance()
        {
            if (instance == null)
                instance = new ChatInputPanel();
            return instance;
        }

        // The shared panel when it exists, else null (the controller's steps never create it).
        public static ChatInputPanel Existing { get { return instance; } }

        internal static void ResetForTests()
        {
            instance = null;
            IsOpen = false;
        }

        ChatInputPanel()
        {
            SendCommand = new SoftCommand(SendLabel, new ChatSendAction());
            // The soft keys carry the send command, so that the base input step runs it. It is
            // placed beside the field (Layout), not in the soft-key bar's slot, which the
            // on-screen keyboard covers while the line is typed.
            RightCommand = SendCommand;
            // The keyboard's own Done (its return key) sends the line as the send command does:
            // the controller closes the panel when the keyboard goes away, and the typed line
            // would otherwise be lost.
            Field = new TextField(FieldTitle, GameScreen.GetInstance(), new ChatSendAction());
            // A touch beside the field keeps the focus: the panel stays the keys' receiver.
            Field.UnfocusOnOutsideTouch = false;
            Field.SetFocus(true);
            // The panel draws its own line, so the on-screen keyboard hides its input line, and
            // the layout shrinks by the keyboard so the panel stays above it.
            Field.ShowInputLine = false;
            Field.KeyboardEntry = true;
            Layout();
            Field.CursorHold = 10;
            Field.MaxLength = 40;
        }

        public void Layout()
        {
            int u = Unit;
            int commandWidth = ScreenBase.softButtonWidth;
            Field.Y = GameController.FullHeight - Field.Height - 7 * u;
            // A command's two option values are its own place (centre x, top y): the painters
            // draw and hit-test it there instead of in its soft-key slot.
            SendCommand.OptionA = GameController.ScreenWidth - commandWidth / 2 - 2 * u;
            Field.Width = SendCommand.OptionA - commandWidth / 2 - 10 * u;
            SendCommand.OptionB = Field.Y + Field.Height / 2 - (CommandBarHeight - 8) / 2;
        }

        // The first key of a chat line: typed into the field; the panel opens once the field holds
        // text. Nothing at all while a modal dialog is shown.
        public void Open(int key, TextInputListener listener)
        {
            if (GameController.ActiveDialog != null)
                return;
            Field.KeyPressed(key);
            if (Field.Text.Length == 0)
                return;
            Listener = listener;
            Field.Listener = listener;
            IsOpen = true;
        }

        // The key routing's step while the panel is open: the key is typed; an empty field closes
        // the panel.
        public void Close(int key)
        {
            if (IsOpen)
                Field.KeyPressed(key);
            if (Field.Text.Length == 0)
                IsOpen = false;
        }

        public override void ProcessInput()
        {
            if (Countdown > 0)
                Countdown--;
            Field.Update();
            if (!AreaBase.CardTableMode)
                base.ProcessInput();
            else
                GameController.Painter.HandleSoftKeys(LeftCommand, MiddleCommand, RightCommand);
        }

        public override void Paint(DrawSurface surface)
        {
            if (AreaBase.CardTableMode)
            {
                GameController.BeginScreenDraw(surface);
                GameController.Painter.DrawSoftKeys(surface, LeftCommand, MiddleCommand, RightCommand);
            }
            else
            {
                base.Paint(surface);
            }
            Field.Paint(surface);
            surface.SetClip(0, 0, GameController.ScreenWidth, GameController.ScreenHeight);
            GameController.BeginScreenDraw(surface);
        }
    }

    // The send command: the listener gets the field's text, then the field is emptied. The panel
    // stays open; the next routed key closes it if the field is still empty.
    public class ChatSendAction : CommandAction
    {
        public override void Run()
        {
            ChatInputPanel panel = ChatInputPanel.Existing;
            if (panel == null)
                return;
            if (panel.Listener != null)
                panel.Listener.OnTextEntered(panel.Field.Text);
            panel.Field.SetText("");
        }
    }
}
