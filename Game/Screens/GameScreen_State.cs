using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The map screen's state that its server messages, menus and lists share.
    public partial class GameScreen
    {
        // The server's main-menu entries and the secondary menu's (MenuEntry; value 0 offered).
        public static ObjectList menuA;
        public static ObjectList menuB;
        public static UiComponent returnTarget;
        // The sub-area requested and not yet answered; -1 none.
        public static sbyte pendingMap = -1;
        public static sbyte lastList;
        // The facility requested and not yet answered; -1 none.
        public static int pendingArea = -1;
        public static sbyte pendingKind;
        public static sbyte pendingSet;
        public bool optionFlag;

        // The selected map object when it is a character that is not busy (World's selection).
        public static GameCharacter selectedObject;
        // The fishing lines on the map; emptied by the map load.
        public static ObjectList fishingLines = new ObjectList();
        // The character the player selected on the map, or null.
        public GameCharacter selectedCharacter;
    }
}
