namespace MirelEngine
{
    // One glyph of a font: where it lies on the font's texture and how it is placed on the line.
    // Crosses into the engine in this field order.
    public struct CharacterInfo
    {
        // The character code.
        public int index;
        // The quad relative to the pen and the baseline.
        public Rect vert;
        // The glyph's cell on the texture, in texture coordinates.
        public Rect uv;
        // The advance in pixels.
        public float width;
        // The rendered size; 0 is the font's own size.
        public int size;
        // Bits: 1 bold, 2 italic.
        public int style;
        // Stored rotated on the texture.
        public bool flipped;
    }
}
