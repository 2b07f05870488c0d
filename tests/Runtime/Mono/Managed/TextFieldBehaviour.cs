using MirelEngine;

namespace MirelTests
{
    // An OnGUI script of a player level: one text field in the default skin, its value kept as
    // a script keeps it.
    public class TextFieldBehaviour : MonoBehaviour
    {
        public static readonly Rect fieldRect = new Rect(20, 20, 200, 40);
        static string s_Text = "";

        public static void Reset()
        {
            s_Text = "";
        }

        public static string Text()
        {
            return s_Text;
        }

        void OnGUI()
        {
            s_Text = GUI.TextField(fieldRect, s_Text);
        }
    }
}
