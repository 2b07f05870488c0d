using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.Areas
{
    // The base of the game's areas: the class-wide values the foundation and the area handlers
    // read and set, the areas' frame sheet, and the operations the handlers call that are the
    // same at every table. The table itself (seats, lobby commands, requests) is in
    // AreaBase_Table.cs, what the server changes at the seats in _Seats.cs, painting and input in
    // _Paint.cs.
    public partial class AreaBase : ScreenBase
    {
        // The current area, or null: the area shown last (Show), which is also the area handlers'
        // current area and the area whose member leaves commands 11 and 14 show.
        public static AreaBase Current;
        // While the current screen is an area and either is set, floating texts draw at scale 1.
        public static bool FullScaleA;
        public static bool FullScaleB;
        // The card tables' mode flag: with either full-scale flag, speech bubbles keep inside the
        // screen while an area is current.
        public static bool CardTableMode;
        // The one area whose speech bubbles draw at scale 1 while one of the three flags is set;
        // null none.
        public static AreaBase BubbleArea;
        // The map's spawn points and edge points (SlotEntry, map pixels), one each per cell of
        // graphic 102, filled by the map derivation.
        public static ObjectList spawnPoints = new ObjectList();
        public static ObjectList edgePoints = new ObjectList();

        // The map byte and zone byte of the area the player is in: the first two body bytes of the
        // area requests, and what the area messages' own two bytes are compared with.
        public static sbyte CurrentMap;
        public static sbyte CurrentZone;
        // The seat count: 2 for the board areas, 4 for the card tables, 5 for the dice table;
        // each handler sets it when it installs its area.
        public static int TableMode = 4;
        // The areas' two state flags: the first is tested by area command 14, command 8 clears both.
        public static sbyte TableFlagB;
        public static sbyte TableFlagC;
        // The members by seat (GameCharacter).
        public static ObjectList Members = new ObjectList();
        // The card tables' family flag, set by their attach operations.
        public static sbyte TableFamilyFlag;
        // The card size PlayingCard.HitTest halves (ApplyLayout sets it for the display scale).
        public static int CardWidth = 72;
        public static int CardHeight = 97;

        // The areas' frame sheet (162 x 126 frames at scale 2, 81 x 63 at scale 1), loaded by the
        // painters' LoadAreaSheet.
        public static SpriteSheet FrameSheet;

        // The area's objects (GameCharacter and others) that FindObjectById searches.
        public ObjectList objects = new ObjectList();

        public static bool DrawsAtFullScale()
        {
            return GameController.CurrentScreen is AreaBase && (FullScaleA || FullScaleB);
        }

        public static bool IsCurrentZone(sbyte map, sbyte zone)
        {
            return map == CurrentMap && zone == CurrentZone;
        }

        // The seat of that participant (seats 0 .. SeatCount - 1), else the first object of the
        // area's own list with that identifier, or null.
        public GameCharacter FindObjectById(int id)
        {
            GameCharacter seat = AreaBase.FindSeat(id);
            if (seat != null)
                return seat;
            for (int i = 0; i < objects.Count(); i++)
            {
                GameCharacter character = objects.Get(i) as GameCharacter;
                if (character != null && character.id == id)
                    return character;
            }
            return null;
        }

        // Slot 26: the server's start of a game; the base only maps the seats anew. The board
        // areas start their game here.
        public virtual void OnGameStart(int id, sbyte value) { AssignSeatPositions(); }

        // Slot 25: a move the server reports; nothing at the base.
        public virtual void OnGameMove(int id, sbyte a, sbyte b, int c) { }

        // The object-area handler's 20 (seconds, first mover) and 21 / 22 (mover, two bytes, next
        // mover) under the handler's names.
        public void OnCmd20(sbyte b, int v) { OnGameStart(v, b); }
        public void OnCmd21(int a, sbyte b, sbyte c, int d) { OnGameMove(a, b, c, d); }

        // The handlers' 14 after the member has left: the screens' value setter, which keeps
        // nothing for an area.
        public virtual void AfterMemberRemoved(int value) { }

        // Slot 16: the keys pressed before go, and this area becomes the current screen and the
        // current area.
        public override void Show()
        {
            GameController.ClearKeyPressed();
            GameController.CurrentScreen = this;
            Current = this;
        }
    }
}
