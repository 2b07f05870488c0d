using MirelEngine;

namespace MirelTests
{
    // Receives the mouse messages of SendMouseEvents and writes them down in order.
    public class MouseReceiver : MonoBehaviour
    {
        public static string log = "";

        void OnMouseEnter() { log += "Enter,"; }
        void OnMouseOver() { log += "Over,"; }
        void OnMouseExit() { log += "Exit,"; }
        void OnMouseDown() { log += "Down,"; }
        void OnMouseDrag() { log += "Drag,"; }
        void OnMouseUp() { log += "Up,"; }
        void OnMouseUpAsButton() { log += "Click,"; }

        // Targets of the reflective calls.
        string Plain() { return "plain"; }
        string WithValue(string value) { return "with " + value; }
    }

    public static class MouseProbe
    {
        public static string TakeLog()
        {
            string log = MouseReceiver.log;
            MouseReceiver.log = "";
            return log;
        }
    }
}
