using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of what the map screen's server side still lacks, each call one log line: the ring
    // of listed entries (-83). The real server side is GameScreen_ServerMessages.cs,
    // GameScreen_Characters.cs, GameScreen_Places.cs, GameScreen_MapEffects.cs and the lists.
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

        public void OnCmdM83(ObjectList entries) { StandInValues.Call("GameScreen.OnCmdM83", entries); }
    }
}
