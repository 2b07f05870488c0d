using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the login form: its commands and checksum, its input flag, its relayout. The screens issue replaces it.
    public class LoginScreen : ScreenBase
    {
        // Null until GetInstance.
        public static LoginScreen Instance;

        public static LoginScreen GetInstance()
        {
            StandInLog.Call("LoginScreen.GetInstance");
            if (Instance == null)
                Instance = new LoginScreen();
            return Instance;
        }

        // False: the start-up offers the variant choice before the login form; set by the choice
        // (and, with the login settings, when no settings record exists).
        public static bool variantChosen;

        // The form's commands (SoftCommand); their labels give the checksum.
        public ObjectList Commands = new ObjectList();
        // The checksum kept with the form's stored values (ScreenMath.SumListValues).
        public static int Checksum;
        // The login form takes typed input.
        public bool InputFlag;

        public void Relayout() { StandInLog.Call("LoginScreen.Relayout"); }

        // The text of the form's first field (the player's name) and its second stored text.
        public string FirstFieldText = "";
        public string ExtraText = "";

        public void OnCmdM52(string text) { StandInValues.Call("LoginScreen.OnCmdM52", text); }
    }
}
