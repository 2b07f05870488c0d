namespace Game.Foundation
{
    // Key of the drawing surface's colour-texture cache: the kind of drawing (fills and lines
    // keep their own entries) and the three channels' bits.
    public struct ColorKey
    {
        public readonly int kind;
        public readonly float red;
        public readonly float green;
        public readonly float blue;

        public ColorKey(int kind, float red, float green, float blue)
        {
            this.kind = kind;
            this.red = red;
            this.green = green;
            this.blue = blue;
        }

        public override bool Equals(object other)
        {
            if (!(other is ColorKey))
                return false;
            ColorKey o = (ColorKey)other;
            return kind == o.kind && red == o.red && green == o.green && blue == o.blue;
        }

        public override int GetHashCode()
        {
            unchecked
            {
                return ((kind * 397 ^ red.GetHashCode()) * 397 ^ green.GetHashCode()) * 397 ^ blue.GetHashCode();
            }
        }
    }
}
