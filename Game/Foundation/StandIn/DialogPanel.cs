using Game.Net;

namespace Game.Foundation
{
    // Stand-in of the shared dialog panel that -58 opens as the controller's overlay panel. The
    // panels' issue replaces it.
    public class DialogPanel : UiComponent
    {
        public static DialogPanel Instance;

        public static DialogPanel GetInstance()
        {
            if (Instance == null)
                Instance = new DialogPanel();
            return Instance;
        }

        public void Open(ObjectTable images, string title, string text, sbyte flag)
        {
            StandInValues.Call("DialogPanel.Open", images.Count() + " images", title, text, flag);
        }

        public override void ProcessInput() { StandInValues.Call("DialogPanel.ProcessInput"); }
        public override void Paint(DrawSurface surface) { StandInValues.Call("DialogPanel.Paint"); }
    }
}
