using MirelEngine;

namespace MirelTests
{
    // A script on a level that loads the build's level "Harbour" when it starts, as a game's
    // scripts move from level to level.
    public class LevelLoaderProbe : MonoBehaviour
    {
        static string s_Note = "";

        void Start()
        {
            Application.DontDestroyOnLoad(null);
            AsyncOperation load = Application.LoadLevel("Harbour");
            s_Note = "started in " + Application.loadedLevelName + (load != null ? ", loading" : ", no load");
        }

        public static string GetNote()
        {
            return s_Note;
        }
    }
}
