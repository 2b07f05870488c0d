using MirelEngine;

namespace MirelTests
{
    // An OnGUI script steered by its fields; the tests watch the engine's delivery natively.
    public class GUIDispatchProbe : MonoBehaviour
    {
        // GUI.depth to set in every call; 1 (the value each call starts with) leaves it.
        public int depth = 1;
        // Uses the event when its stored type is this code (-1: never).
        public int useOnType = -1;
        // How many Tab-focusable controls to ask for.
        public int focusableControls = 0;
        // Event.type (the filtered type) and the keyboard control of the last call.
        public int seenType = -1;
        public int seenKeyboardControl = -1;

        void OnGUI()
        {
            Steer(this);
        }

        internal static void Steer(GUIDispatchProbe probe)
        {
            if (probe.depth != 1)
                GUI.depth = probe.depth;
            for (int i = 0; i < probe.focusableControls; i++)
                GUIUtility.GetControlID(100 + i, FocusType.Keyboard);
            Event current = Event.current;
            probe.seenType = current != null ? (int)current.type : -2;
            probe.seenKeyboardControl = GUIUtility.keyboardControl;
            if (current != null && (int)current.rawType == probe.useOnType)
                current.Use();
        }
    }

    // The script of the engine's permission dialog, as the engine looks it up by name.
    public class UserAuthorizationDialog : GUIDispatchProbe
    {
        void OnGUI()
        {
            Steer(this);
        }
    }
}
