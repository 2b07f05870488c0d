using System;
using Game.Foundation;

namespace Game.Screens
{
    // The ring menu's sheet installed by the painters' class initialisation (48 x 48 frames at
    // scale 2, 24 x 24 at scale 1), and the members the map's pins and taps call. Those members
    // come with the ring menu itself; until then Members fails naming each one, and tests put a
    // double in its place.
    public partial class RadialMenuScreen
    {
        public static SpriteSheet MarkSheet;

        public static IRingMenuMembers Members = new UnbuiltRingMenu();

        public static bool IsRingOpen { get { return Members.IsOpen(); } }

        // The map object the action ring is anchored on; null anchors it on the player.
        public static object anchorObject;
        // The next -47 reply opens the ring menu's two-tab player lists.
        public static bool showListsOnReply;

        // The ring of the shortcut and action menus; it comes with the ring menu itself.
        public static void OpenActionRing(ObjectList entries)
        {
            throw new NotImplementedException("RadialMenuScreen.OpenActionRing");
        }
    }

    // The ring menu as the map uses it: whether it is open, opening it with the tap commands
    // (SoftCommands) and their targets' screen points (SlotEntry) or with the six actions on a
    // target, its anchor point on the screen, the pin it keeps over the tapped spot, and its
    // icon sheet.
    public interface IRingMenuMembers
    {
        bool IsOpen();
        void Open(ObjectList commands, ObjectList targets);
        void OpenPlayerActions(object target);
        void Anchor(int x, int y);
        void Pin(MapObject pin);
        SpriteSheet IconSheet();
    }

    sealed class UnbuiltRingMenu : IRingMenuMembers
    {
        static Exception NotBuilt(string member)
        {
            return new NotImplementedException("RadialMenuScreen." + member);
        }

        public bool IsOpen() { throw NotBuilt("IsOpen"); }
        public void Open(ObjectList commands, ObjectList targets) { throw NotBuilt("Open"); }
        public void OpenPlayerActions(object target) { throw NotBuilt("OpenPlayerActions"); }
        public void Anchor(int x, int y) { throw NotBuilt("Anchor"); }
        public void Pin(MapObject pin) { throw NotBuilt("Pin"); }
        public SpriteSheet IconSheet() { throw NotBuilt("IconSheet"); }
    }
}
