using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Stand-in of the second in-game screen: its two block flags. The areas issue replaces it.
    public partial class GameScreenAlt : ScreenBase
    {
        // Null until GetInstance.
        public static GameScreenAlt Instance;

        public static GameScreenAlt GetInstance()
        {
            StandInLog.Call("GameScreenAlt.GetInstance");
            if (Instance == null)
                Instance = new GameScreenAlt();
            return Instance;
        }

        // While either is set the menus and the chat stay closed.
        public static bool BlockFlagA;
        public static bool BlockFlagB;

        // The room state the room editor works on (GameScreenAlt_Editor.cs); the room screen
        // fills it from the server's room description.
        // Paint values at or above it are wall paints; below it, floor.
        public static short WallThreshold;
        public static bool Placing;
        public static bool Editing;
        public static bool Moving;
        // Editor cursor kept between editor actions; -1 none.
        public static int LastCursorX = -1;
        public static int LastCursorY = -1;
        // The furnishings of the room (MapMarker: entryId the catalog id, transform the mirror
        // flag 0 or 2, targetX and targetY the home position).
        public ObjectList placedItems = new ObjectList();
        // Index = paint value; null until the paint table arrives.
        public NamedValuePair[] paintTable;
        // Tile x, tile y and catalog id (Value) of the item being moved.
        public SlotEntry savedItem = new SlotEntry();
        // Copy of the paint grid taken when the paint menu first opens; null otherwise.
        public short[] paintBackup;
        public int[] frameColours = { 0x19C407, 0xE0FA01 };
        // Editor cursor in map pixels.
        public int cursorX, cursorY;
        // Catalog index while placing or moving, paint value while painting; -1 none.
        public int selectedIndex = -1;
        // -1 none, 0 wall paint, 1 floor paint.
        public int paintMode = -1;
        // Indexes into placedItems; -1 none.
        public int selectedItem = -1;
        public int touchedItem = -1;
        // The editor's own drag (apart from the scroller's dragging flag of ScreenBase).
        public bool editorDragging, dragOnItem;
        public int dragOffsetX, dragOffsetY;
        // Four arrow frames and two button frames (accept, cancel); null until loaded.
        public SpriteSheet arrowSheet;
        public SpriteSheet buttonSheet;

        public void OnCmdM89(bool flag, string text) { StandInValues.Call("GameScreenAlt.OnCmdM89", flag, text); }
        public void OnCmdM88() { StandInValues.Call("GameScreenAlt.OnCmdM88"); }
        public void OnCmdM87(ObjectList first, ObjectList second, int value, sbyte b) { StandInValues.Call("GameScreenAlt.OnCmdM87", first, second, value, b); }
        // The alternative map's handler (ScreenAltMessageHandler).
        public void OnEnterAltMap(sbyte b, int id, short[] values, sbyte m, ObjectList markers, ObjectList characters)
        {
            // With the second-level handler that takes the next messages.
            ISubHandler handler = MessageDispatcher.GetInstance().SubHandler;
            StandInValues.Call("GameScreenAlt.OnEnterAltMap", b, id, values, m, markers, characters, "then " + (handler == null ? "none" : handler.GetType().Name));
        }
        public void OnMarkerMoved(MapMarker marker) { StandInValues.Call("GameScreenAlt.OnMarkerMoved", marker); }
        public void OnMarkerAdded(MapMarker marker) { StandInValues.Call("GameScreenAlt.OnMarkerAdded", marker); }
        public void OnCmdM67(sbyte b, sbyte d, short c, ObjectList list) { StandInValues.Call("GameScreenAlt.OnCmdM67", b, d, c, list); }
        public void OnCmdM73(sbyte[] bytes, short a) { StandInValues.Call("GameScreenAlt.OnCmdM73", bytes, a); }
        public void OnCmdM46(short a, string text) { StandInValues.Call("GameScreenAlt.OnCmdM46", a, text); }
        public void OnCmdM43(ObjectList records) { StandInValues.Call("GameScreenAlt.OnCmdM43", records); }
    }
}
