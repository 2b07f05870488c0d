using System;

namespace Game.Foundation
{
    // The central controller. Its frame, input and screens come with the controller's issue;
    // the usable screen width that fonts read and the asset set are here.
    public class GameController
    {
        // Usable width in pixels; the controller sets it from ScreenScaler.Width.
        public static int ScreenWidth;
        // Frames run so far; the controller's per-frame update counts it (with the controller's
        // issue), DebugLog.LogValue writes it before each value.
        public static int FrameCounter;
        // The asset set: 1 for the low-resolution resources, 2 for the high-resolution ones. Set
        // at start-up (with the text catalogue); selects the resource folder prefix
        // (GameTexts.GetAssetPrefix).
        public static int ResourceSet;

        // The message box with the text and an OK command; comes with the controller's issue.
        public static void ShowMessage(string text)
        {
            throw new NotImplementedException("GameController.ShowMessage is not built yet");
        }
    }
}
