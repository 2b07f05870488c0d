using Game.Foundation;

namespace Game.Areas
{
    // The main area's five slot tables (four SlotEntry records each: x, y and the anchor in
    // Value; entries 0..3 the top, left, bottom and right positions), replaced whole by the
    // painter's LayoutAreaSlots, so holders of an old table keep its positions; and the area's
    // anchor point, whose y the bottom slots follow.
    public partial class MainArea
    {
        public static SlotEntry[] SlotTableA, SlotTableB, SlotTableC, SlotTableD, SlotTableE;
        public static SlotEntry Anchor = new SlotEntry();
    }

    public partial class AreaBase
    {
        // The size of an area's character sprite: 144 x 194 at scale 2, 72 x 97 at scale 1.
        public static int SpriteWidth { get { return 72 * UiComponent.Unit; } }
        public static int SpriteHeight { get { return 97 * UiComponent.Unit; } }
    }
}
