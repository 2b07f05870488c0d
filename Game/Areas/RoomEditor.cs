namespace Game.Areas
{
    // The room editor's messages and labels, and the colours of the placing frame.
    public static class RoomEditor
    {
        public const string AlreadyThereText = "An item like this one already hangs here.";
        public const string WallOnlyText = "This item can only hang on a wall.";
        public const string NotPaintableText = "This cell cannot take that paint.";
        public const string NothingHereText = RoomTexts.NothingHere;
        public const string YesText = RoomTexts.Yes;
        public const string NoText = RoomTexts.No;
        public const string FinishText = RoomTexts.Finish;

        // Free floor, door, and the codes of cells taken by items (occupancy kinds 1, 2, others).
        public const sbyte FreeFloor = (sbyte)GameScreenAlt.FloorCode;
        public const sbyte Blocked = (sbyte)GameScreenAlt.WallCode;
        public const sbyte Door = (sbyte)GameScreenAlt.DoorCode;
        public const sbyte TakenKind1 = 79;
        public const sbyte TakenKind2 = 67;

        // A release is a tap, and a drag starts moving, beyond this many pixels.
        public const int DragSlop = 10;

        // The placing icon's inner and outer frame colours: one pair for ten frames, the other
        // for the next ten.
        public static int InnerFrameColour(int frameCount)
        {
            return Phase(frameCount) ? 0x28A025 : 0x06FF00;
        }

        public static int OuterFrameColour(int frameCount)
        {
            return Phase(frameCount) ? 0x67D264 : 0x8CFD89;
        }

        static bool Phase(int frameCount)
        {
            int m = frameCount % 20;
            if (m < 0)
                m += 20;
            return m < 10;
        }
    }
}
