using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of what the map screen's server side still lacks, each call one log line: the
    // exchange and item lists and the ring of listed entries (the in-game lists' issue), the
    // map effects (89, -84 placements), item info and entry results (-24, -38), the character path (53), poses (57),
    // the area menu list (60), the overview grid and the facility answer. The real server side
    // is GameScreen_ServerMessages.cs, GameScreen_Characters.cs and GameScreen_Places.cs.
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

        public void ShowChoiceList(sbyte mode, sbyte b, string title, short[] numbers, int value, string[] texts, string[] secondTexts)
        {
            StandInValues.Call("GameScreen.ShowChoiceList", mode, b, title, numbers, value, texts, secondTexts);
        }
        public void OnCmdM47(ObjectList items) { StandInValues.Call("GameScreen.OnCmdM47", items); }
        public void OnCmdM83(ObjectList entries) { StandInValues.Call("GameScreen.OnCmdM83", entries); }
    }
}
