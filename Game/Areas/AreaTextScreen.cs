using Game.Net;
using Game.UI;

namespace Game.Areas
{
    // The area title: SelectText chooses the title of the area the player enters and makes that
    // area the area handlers' current area; the painters' SelectAreaText chooses the text and
    // text number below.
    public partial class AreaTextScreen
    {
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
