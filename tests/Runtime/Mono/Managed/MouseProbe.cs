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

    // The same messages for an object hit through a camera's GUI layer, marked "gui.".
    public class GuiMouseReceiver : MonoBehaviour
    {
        void OnMouseEnter() { MouseReceiver.log += "gui.Enter,"; }
        void OnMouseOver() { MouseReceiver.log += "gui.Over,"; }
        void OnMouseExit() { MouseReceiver.log += "gui.Exit,"; }
        void OnMouseDown() { MouseReceiver.log += "gui.Down,"; }
        void OnMouseDrag() { MouseReceiver.log += "gui.Drag,"; }
        void OnMouseUp() { MouseReceiver.log += "gui.Up,"; }
        void OnMouseUpAsButton() { MouseReceiver.log += "gui.Click,"; }
    }

    public static class MouseProbe
    {
        // What the game object's GUI shortcuts find.
        public static string GuiShortcuts(GameObject gameObject)
        {
            Component texture = gameObject.guiTexture;
            Component element = gameObject.guiElement;
            return "texture:" + (texture != null) + " element:" + (element != null)
                + " same:" + (texture == element) + " isElement:" + (element is GUIElement);
        }

        // The name of the game object of the GUI element under the position, or "none".
        public static string HitTestName(GUILayer layer, Vector3 position)
        {
            GUIElement element = layer.HitTest(position);
            return element == null ? "none" : element.gameObject.name;
        }

        public static string TakeLog()
        {
            string log = MouseReceiver.log;
            MouseReceiver.log = "";
            return log;
        }
    }
}
