using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of what the map screen's server side still lacks, each call one log line: the
    // ring of listed entries, the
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

        public void OnCmd89Add(sbyte b, int e, short c, int d, short f, short g) { StandInValues.Call("GameScreen.OnCmd89Add", b, e, c, d, f, g); }
        public void OnCmd89Remove(int a, int b) { StandInValues.Call("GameScreen.OnCmd89Remove", a, b); }
        public void OnCmdM24(short a, int b, sbyte c, string text) { StandInValues.Call("GameScreen.OnCmdM24", a, b, c, text); }
        public void OnCmdM38(short a, int b) { StandInValues.Call("GameScreen.OnCmdM38", a, b); }
        public void OnCmdM83(ObjectList entries) { StandInValues.Call("GameScreen.OnCmdM83", entries); }
        public void LoadOverviewGrid() { StandInValues.Call("GameScreen.LoadOverviewGrid"); }
        public void OnAreaState() { StandInValues.Call("GameScreen.OnAreaState"); }
        // The main map's handler (GameScreenMessageHandler).
        public void OnCharacterRemoved(int id) { StandInValues.Call("GameScreen.OnCharacterRemoved", id); }
        public void OnCmd57(int id, sbyte b) { StandInValues.Call("GameScreen.OnCmd57", id, b); }
        public void OnCmd60(int[] values) { StandInValues.Call("GameScreen.OnCmd60", values); }
        // A -84 placement joins the world's placement list, which the world updates every frame.
        public void OnPlaceSprite(PlacedSprite placement)
        {
            StandInValues.Call("GameScreen.OnPlaceSprite", placement);
            World.Placements.Add(placement);
        }
    }
}
