using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // How the actions and rows read a record of the game data cache. The cache's templates name
    // the record's fields by their wire order; here they are read by what they mean:
    //   item kind (10 .. 50 the worn kinds, 99 the wheel prize) is the template's layer byte;
    //   link id (-2 never listed, -1 a record of its own, 0 or more the record whose level
    //     applies) is the template's kind;
    //   category is byte B; the restriction is the label's byte C (a variant's comes from its
    //     parent, GameDataCache.GetInheritedByte); the level is the label's byte D;
    //   the two prices are the value pair.
    // A record draws itself as frame 0 of its figure: (x, y, anchor) untransformed, or with a
    // transform (2 mirrors).
    public static class ActionRecords
    {
        public static int Kind(DataTemplate record) { return record.layer; }
        public static int LinkId(DataTemplate record) { return record.kind; }
        public static int Category(DataTemplate record) { return record.byteB; }

        public static int Level(DataTemplate record)
        {
            MapLabel label = record as MapLabel;
            return label != null ? label.byteD : 0;
        }

        // A large record not yet sent by the server.
        public static bool IsPlaceholder(DataTemplate record) { return record == null || record.id == -1; }

        public static void Draw(DataTemplate record, DrawSurface g, int x, int y, int anchor)
        {
            record.Paint(g, 0, x, y, 0, anchor);
        }

        public static void Draw(DataTemplate record, DrawSurface g, int x, int y, int transform, int anchor)
        {
            record.Paint(g, 0, x, y, transform, anchor);
        }

        // The record's two prices, each with its unit.
        public static string PriceLine(DataTemplate record)
        {
            return GameController.FormatAmounts(record.valuePair[0], record.valuePair[1]);
        }

        // The balance label and the player's money text.
        public static string BalanceLine()
        {
            GameCharacter player = GameSettings.Player;
            return ActionTexts.BalanceLabel + (player != null ? player.balanceText : "");
        }

        // The id of the selected map object, or -1 when nothing is selected.
        public static int SelectedTarget()
        {
            GameCharacter target = GameScreen.selectedObject;
            return target != null ? target.id : -1;
        }
    }
}
