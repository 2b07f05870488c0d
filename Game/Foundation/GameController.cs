namespace Game.Foundation
{
    // The central controller. Its frame, input and screens come with the controller's issue;
    // the usable screen width that fonts read is here.
    public class GameController
    {
        // Usable width in pixels; the controller sets it from ScreenScaler.Width.
        public static int ScreenWidth;
        // Frames run so far; the controller's per-frame update counts it (with the controller's
        // issue), DebugLog.LogValue writes it before each value.
        public static int FrameCounter;
    }
}
