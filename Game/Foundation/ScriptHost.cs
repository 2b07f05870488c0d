using MirelEngine;

namespace Game.Foundation
{
    // The game's one engine behaviour. Its hooks, input routing and pumps come with the game's
    // start-up; what the drawing surface, images and fonts read of it is here.
    public class ScriptHost : MonoBehaviour
    {
        // The behaviour instance; its camera takes the surface's background colour.
        public static ScriptHost Instance;
        // Name of the main thread; main-thread checks compare the current thread's name with it.
        public static string MainThreadName;
        // False on devices of generation 1, 2, 4 and 5 (fewer outline labels per text).
        public static bool NewerDevice = true;
        // Display scale, 1 or 2: 2 when the logical screen (ScreenScaler's width times height)
        // has more than 307200 pixels, else 1. Selects the painter (two-times or one-times) and
        // scales the fonts' pixel sizes; starts at 1.
        public static int DisplayScale = 1;
    }
}
