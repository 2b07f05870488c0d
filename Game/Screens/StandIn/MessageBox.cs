using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the game's one message box: Show stores it as the controller's active dialog,
    // SetMode 0 closes it. The screens issue replaces it.
    public partial class MessageBox : UiComponent
    {
        public const int Closed = 0;
        public const int Waiting = 1;

        public int Mode;
        public string Text;
        // The commands shown, left to right.
        public SoftCommand[] Commands = new SoftCommand[0];
        // The busy transition draws frames of it; none until the screens issue loads it.
        public SpriteSheet SpinnerSheet;
        // Paints a full-screen backdrop picture behind the box.
        public static bool Backdrop;

        public void Show(string text, SoftCommand command)
        {
            StandInLog.Call("MessageBox.Show '" + text + "'");
            Present(text, command == null ? new SoftCommand[0] : new SoftCommand[] { command });
        }

        public void ShowWithOptions(string text, SoftCommand first, SoftCommand second)
        {
            StandInLog.Call("MessageBox.ShowWithOptions '" + text + "'");
            Present(text, new SoftCommand[] { first, second });
        }

        public void ShowWithThree(string text, SoftCommand first, SoftCommand second, SoftCommand third)
        {
            StandInLog.Call("MessageBox.ShowWithThree '" + text + "'");
            Present(text, new SoftCommand[] { first, second, third });
        }

        void Present(string text, SoftCommand[] commands)
        {
            Text = text;
            Commands = commands;
            GameController.ActiveDialog = this;
        }

        public void SetMode(int mode)
        {
            StandInLog.Call("MessageBox.SetMode " + mode);
            Mode = mode;
        }

        // Closes the box after that many tenths of a second from now.
        public void SetTimer(int tenths) { StandInLog.Call("MessageBox.SetTimer " + tenths); }
        public void Relayout() { StandInLog.Call("MessageBox.Relayout"); }

        public override void ProcessInput() { StandInLog.Call("MessageBox.ProcessInput"); }
        public override void Paint(DrawSurface surface) { StandInLog.Call("MessageBox.Paint"); }
        public override void KeyPressed(int code) { StandInLog.Call("MessageBox.KeyPressed " + code); }
    }
}
