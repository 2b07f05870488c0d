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
    }
}
