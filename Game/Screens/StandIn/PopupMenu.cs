using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the slide-in menu: its open and sliding flags, its input and animation steps
    // and its paint. The screens issue replaces it.
    public partial class PopupMenu : UiComponent
    {
        public byte OpenFlag;
        public byte SlidingFlag;

        public bool IsOpen { get { return OpenFlag != 0; } }
        public bool IsSliding { get { return SlidingFlag != 0; } }

        public void Open(ObjectList commands, int start, short[] numbers)
        {
            StandInLog.Call("PopupMenu.Open");
            OpenFlag = 1;
        }

        // Closes the menu (both flags off).
        public void Close()
        {
            StandInLog.Call("PopupMenu.Close");
            OpenFlag = 0;
            SlidingFlag = 0;
        }

        public override void ProcessInput() { StandInLog.Call("PopupMenu.ProcessInput"); }
        public void Animate() { StandInLog.Call("PopupMenu.Animate"); }
        public override void Paint(DrawSurface surface) { StandInLog.Call("PopupMenu.Paint"); }
        public override void KeyPressed(int code) { StandInLog.Call("PopupMenu.KeyPressed " + code); }
    }
}
