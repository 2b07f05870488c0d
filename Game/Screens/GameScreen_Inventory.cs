using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // What the in-game actions and list rows (Actions/) ask of the map screen and the ring menu
    // beyond their lists: the inventory shown again after a discard and a record's stock value.
    public partial class GameScreen
    {
        // The item sheet the trader list's frame rows draw from (frame 0 the small picture
        // frame, 1 the large); the painters' class initialisation loads it with their pictures.
        public static SpriteSheet ItemSheet;

        // The player's inventory list (the collection list) built and shown again.
        public void ShowInventory()
        {
            OpenCollectionList();
        }

        // The stock value of a record: the name of the object kind of its id, the data cache's
        // fourth record list (empty when it has none).
        public static string StockValue(int recordId)
        {
            MarkerEntry kind = GameDataCache.GetInstance().FindEntry(recordId);
            return kind != null && kind.name != null ? kind.name : "";
        }
    }

    public partial class RadialMenuScreen
    {
        // The ring menu's inventory (its two-tab player lists) shown again.
        public static void RefreshInventory()
        {
            GetInstance().ShowPlayerLists();
        }
    }

    public partial class World
    {
        // -1 lets the first page of the trader's frame rows send 59 too; nothing sets it before
        // the map state that owns it.
        public static sbyte modeFlag;
    }
}
