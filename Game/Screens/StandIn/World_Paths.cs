using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the map's object lists, its prerender and the path finder's buffers, which a map
    // load uses. Their issues replace it.
    public partial class World
    {
        // The image set and sheet variant loaded for the map; -1 none.
        public static int loadedImageSet = -1;
        public static int loadedSheetVariant = -1;

        public static void InitPathBuffers() { StandInLog.Call("World.InitPathBuffers"); }

        public static void ClearAllLists()
        {
            StandInLog.Call("World.ClearAllLists");
            decorations.Clear();
        }

        public static void AddObject(object value)
        {
            StandInLog.Call("World.AddObject");
            if (value != null)
                Objects.Add(value);
        }

        public static void BeginMapPrerender() { StandInLog.Call("World.BeginMapPrerender"); }
    }
}
