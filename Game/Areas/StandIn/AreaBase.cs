using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Stand-in of the base of the game's areas: the class-wide values the foundation and the area
    // handlers read and set, and the operations the area handlers call on the current area, each
    // call one "[stand-in] " line with its values. The table-area issues replace it.
    public partial class AreaBase : ScreenBase
    {
        // The current area, or null; also the area whose member leaves commands 11 and 14 show.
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
        // 2 for the object and scrolling areas, 4 for the card tables, 5 for the list area.
        public static int TableMode;
        // The areas' two state flags: the first is tested by area command 14, command 8 clears both.
        public static sbyte TableFlagB;
        public static sbyte TableFlagC;
        // The members by seat (GameCharacter).
        public static ObjectList Members = new ObjectList();
        // The table areas' title and their family flag, set by the attach operations.
        public static string TableTitle;
        public static sbyte TableFamilyFlag;
        // The card size PlayingCard.HitTest halves.
        public static int CardWidth = 40;
        public static int CardHeight = 56;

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

        protected void Log(string operation, params object[] values)
        {
            StandInValues.Call(GetType().Name + "." + operation, values);
        }

        public virtual void OnCmd20(sbyte b, int v) { Log("OnCmd20", b, v); }
        public virtual void OnCmd21(int a, sbyte b, sbyte c, int d) { Log("OnCmd21", a, b, c, d); }
        // The handlers' 14 after the member has left: the screens' inherited value setter, which
        // the in-game screens' issue builds.
        public virtual void AfterMemberRemoved(int value) { Log("AfterMemberRemoved", value); }
        // Slot 24, run by the second card table's command 21.
        public virtual void Slot24() { Log("Slot24"); }

        public override void Show()
        {
            Log("Show");
            base.Show();
        }

    }
}
