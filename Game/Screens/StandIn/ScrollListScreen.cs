using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the scroll list screen: compared with the current screen, re-laid-out after a size change. The screens issue replaces it.
    public class ScrollListScreen : ScreenBase
    {
        // Null until GetInstance.
        public static ScrollListScreen Instance;

        public static ScrollListScreen GetInstance()
        {
            StandInLog.Call("ScrollListScreen.GetInstance");
            if (Instance == null)
                Instance = new ScrollListScreen();
            return Instance;
        }

        public void Relayout() { StandInLog.Call("ScrollListScreen.Relayout"); }

        // The key of the page list shown, and the pages kept by key (-81).
        public static string currentKey;
        public static ObjectTable pageCache = new ObjectTable();

        // False when the cache holds no page of that key.
        public bool ShowCachedPage(string key)
        {
            StandInValues.Call("ScrollListScreen.ShowCachedPage", key);
            return pageCache.Get(key) != null;
        }

        public void ShowPage(sbyte[] data, string key) { StandInValues.Call("ScrollListScreen.ShowPage", data, key); }
        // Forgets the own list, fetched again when next shown.
        public void ClearCache() { StandInLog.Call("ScrollListScreen.ClearCache"); }
    }
}
