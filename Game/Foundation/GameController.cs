using System;

namespace Game.Foundation
{
    // The central controller. Its frame, input and screens come with the controller's issue;
    // the usable screen width that fonts read is here.
    public class GameController
    {
        // Usable width in pixels; the controller sets it from ScreenScaler.Width.
        public static int ScreenWidth;

        // The message box with the text and an OK command; comes with the controller's issue.
        public static void ShowMessage(string text)
        {
            throw new NotImplementedException("GameController.ShowMessage is not built yet");
        }
    }
}
