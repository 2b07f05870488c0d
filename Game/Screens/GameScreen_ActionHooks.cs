using System;
using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // What the in-game actions and list rows (Actions/) ask of screens still to come: each
    // operation fails naming itself until the screen that builds it replaces it here.
    public partial class GameScreen
    {
        // The item sheet the trader list's frame rows draw from; null until the screen's lists
        // load it.
        public static SpriteSheet ItemSheet;

        static Exception NotBuiltHook(string member)
        {
            return new NotImplementedException(member);
        }

        // The player's inventory list built and shown again.
        public void ShowInventory() { throw NotBuiltHook("GameScreen.ShowInventory"); }
        // The stock value of a record (the data cache's fourth record list).
        public static string StockValue(int recordId) { throw NotBuiltHook("GameDataCache.FindRecordD"); }
        // The scroll list's pages are fetched again when next shown.
    }

    public partial class RadialMenuScreen
    {
        // Set while the ring menu shows the player's inventory; nothing sets it before the ring
        // menu itself comes.
        public static bool inventoryOpen;

        // The ring menu's inventory shown again.
        public static void RefreshInventory() { throw new NotImplementedException("RadialMenuScreen.RefreshInventory"); }
    }

    public partial class World
    {
        // -1 lets the first page of the trader's frame rows send 59 too; nothing sets it before
        // the map state that owns it.
        public static sbyte modeFlag;
    }
}
