namespace Game.Foundation
{
    // Where a drawn line of text sits against its x: its left edge, its right edge, or its centre.
    // A type of its own, so that an image anchor (a bit set of DrawSurface) cannot be handed to a
    // text draw.
    public enum TextAlign
    {
        Left = 0,
        Right = 1,
        Centre = 2,
    }
}
