using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The game starts on the login form with the on-screen keyboard up on its name field, which
    // shrinks the controller's layout by the keyboard's area. A test's own screen that takes over
    // from it first closes that keyboard (without running the form's action: no field has the
    // keyboard any more) and lays the screen out again at its whole size.
    public static class LoginFormExit
    {
        public static void Leave()
        {
            if (TextField.Keyboard != null)
                TextField.Keyboard.active = false;
            TextField.Keyboard = null;
            TextField.Shared = null;
            GameController.KeyboardRelayoutPending = false;
            GameController.ApplyScreenSize((int)ScreenScaler.Width, (int)ScreenScaler.Height);
        }
    }
}
