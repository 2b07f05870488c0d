using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // The area title: SelectText chooses the title of the area the player enters and makes that
    // area the area handlers' current area; the painters' SelectAreaText chooses the text and
    // text number below. As a screen it holds the entries of the server's area list (area
    // command 6), which it keeps; it shows nothing of its own.
    public class AreaTextScreen : ScreenBase
    {
        // Null until GetInstance.
        public static AreaTextScreen Instance;

        public static AreaTextScreen GetInstance()
        {
            if (Instance == null)
                Instance = new AreaTextScreen();
            return Instance;
        }

        // The entries of the last area list (ByteQuad: the four bytes of each), empty before the first.
        public ObjectList Entries = new ObjectList();

        public void SetEntries(ObjectList entries) { Entries = entries ?? new ObjectList(); }

        // The controller's call after a size change: the screen has no layout of its own.
        public void Relayout() { }

        public static string CurrentText;
        public static int TextNumber;
        // The title of the current area (shown by the areas' lobby picture); null before the
        // first selection. The object-area and card-table handlers set it directly.
        public static string TitleText;

        // Entry index of the hall item names while the hall mode is on, else of the area titles.
        // An index beyond the hall names (the list area's 3 in hall mode) takes the area title of
        // that index instead, and beyond both the last hall name: the title is always some text.
        public static void SelectText(int index, AreaBase area)
        {
            string[] titles = GameTexts.List299;
            string[] names = GameTexts.List301;
            if (titles == null || names == null)
            {
                GameTexts.InitTables();
                titles = GameTexts.List299;
                names = GameTexts.List301;
            }
            string[] table = OverlayScreen.IsActive ? names : titles;
            if (index >= 0 && index < table.Length)
                TitleText = table[index];
            else if (index >= 0 && index < titles.Length)
                TitleText = titles[index];
            else
                TitleText = names.Length > 0 ? names[names.Length - 1] : "";
            TextNumber = index;
            AreaMessageHandler.CurrentArea = area;
        }
    }
}
