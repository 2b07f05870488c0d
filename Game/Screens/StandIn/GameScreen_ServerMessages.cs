using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the main map screen's server side: what the dispatcher, the response applier
    // and the in-game message handler hand it, each call one log line. The issue of the in-game
    // server messages replaces it; the screen itself is real (GameScreen*.cs).
    public partial class GameScreen
    {
        // What the server messages set and hand over (the dispatcher, the applier).
        // The map number (0-based) of the custom map the server sent, and its decoration picture
        // per marker kind (-1 none).
        public static int mapNumber;
        public static short[] customDecorationImages;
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

        public void OnEnterArea(sbyte[] mapBytes, sbyte b1, sbyte b2, sbyte b3, GameImage image, short[] numbers, ObjectList spots, ObjectList markers)
        {
            StandInValues.Call("GameScreen.OnEnterArea", mapBytes, b1, b2, b3, image, numbers, spots, markers);
        }
        // The stand-in keeps the last map's characters (a player test paints one of them).
        public ObjectList enteredCharacters;

        public void OnEnterMap(sbyte b1, sbyte b2, short x, short y, ObjectList characters)
        {
            StandInValues.Call("GameScreen.OnEnterMap", b1, b2, x, y, characters);
            enteredCharacters = characters;
        }
        public void ShowChoiceList(sbyte mode, sbyte b, string title, short[] numbers, int value, string[] texts, string[] secondTexts)
        {
            StandInValues.Call("GameScreen.ShowChoiceList", mode, b, title, numbers, value, texts, secondTexts);
        }
        public void OnCmd89Add(sbyte b, int e, short c, int d, short f, short g) { StandInValues.Call("GameScreen.OnCmd89Add", b, e, c, d, f, g); }
        public void OnCmd89Remove(int a, int b) { StandInValues.Call("GameScreen.OnCmd89Remove", a, b); }
        public void OnCmdM19(GameCharacter character, bool flag, string text) { StandInValues.Call("GameScreen.OnCmdM19", character, flag, text); }
        public void OnCmdM21(GameCharacter character, string text) { StandInValues.Call("GameScreen.OnCmdM21", character, text); }
        public void OnCmdM22(int id, SevenByteRecord block) { StandInValues.Call("GameScreen.OnCmdM22", id, block); }
        public void OnCmdM24(short a, int b, sbyte c, string text) { StandInValues.Call("GameScreen.OnCmdM24", a, b, c, text); }
        public void OnCmdM36(int a, short b) { StandInValues.Call("GameScreen.OnCmdM36", a, b); }
        public void OnCmdM38(short a, int b) { StandInValues.Call("GameScreen.OnCmdM38", a, b); }
        public void OnCmdM47(ObjectList items) { StandInValues.Call("GameScreen.OnCmdM47", items); }
        public void OnCmdM48(int a, short b) { StandInValues.Call("GameScreen.OnCmdM48", a, b); }
        public void OnCmdM70(int a, sbyte b) { StandInValues.Call("GameScreen.OnCmdM70", a, b); }
        public void OnCmdM77(int a, sbyte b, string text, string[] texts) { StandInValues.Call("GameScreen.OnCmdM77", a, b, text, texts); }
        public void OnCmdM82(int a, short b) { StandInValues.Call("GameScreen.OnCmdM82", a, b); }
        public void OnCmdM83(ObjectList entries) { StandInValues.Call("GameScreen.OnCmdM83", entries); }
        public void OnCmdM85(int id, ObjectList marks) { StandInValues.Call("GameScreen.OnCmdM85", id, marks); }
        public void OnCharacterMoved(int id, short x, short y, sbyte facing) { StandInValues.Call("GameScreen.OnCharacterMoved", id, x, y, facing); }
        public void OnCharacterLeft(int id, string text) { StandInValues.Call("GameScreen.OnCharacterLeft", id, text); }
        public void LoadOverviewGrid() { StandInValues.Call("GameScreen.LoadOverviewGrid"); }
        public void OnAreaState() { StandInValues.Call("GameScreen.OnAreaState"); }
        public void ResumePendingMap() { StandInValues.Call("GameScreen.ResumePendingMap"); }
        public void ShowOverview() { StandInValues.Call("GameScreen.ShowOverview"); }
        // The main map's handler (GameScreenMessageHandler).
        public void OnCharacterJoined(GameCharacter character) { StandInValues.Call("GameScreen.OnCharacterJoined", character); }
        public void OnCharacterRemoved(int id) { StandInValues.Call("GameScreen.OnCharacterRemoved", id); }
        public void OnCmd57(int id, sbyte b) { StandInValues.Call("GameScreen.OnCmd57", id, b); }
        public void OnCmd58(int a, int b, short c, string text, int d, sbyte e) { StandInValues.Call("GameScreen.OnCmd58", a, b, c, text, d, e); }
        public void OnCmd59(int a, int b, short c, string text, short d) { StandInValues.Call("GameScreen.OnCmd59", a, b, c, text, d); }
        public void OnCmd60(int[] values) { StandInValues.Call("GameScreen.OnCmd60", values); }
        public void OnCmdM68(sbyte b, int id) { StandInValues.Call("GameScreen.OnCmdM68", b, id); }
        // A -84 placement joins the world's placement list, which the world updates every frame.
        public void OnPlaceSprite(PlacedSprite placement)
        {
            StandInValues.Call("GameScreen.OnPlaceSprite", placement);
            World.Placements.Add(placement);
        }
        // The chat line of a screen that takes no chat input itself (GameScreen.SubmitText).
        public virtual void OnTextEntered(string text) { StandInLog.Call("GameScreen.OnTextEntered " + text); }
        // Clears the settings list, closes the transport and resets the overlay screen and painter.
        public void ResumeAfterPause() { StandInLog.Call("GameScreen.ResumeAfterPause"); }
    }
}
