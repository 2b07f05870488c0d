namespace MirelEngine
{
    // A colour of four bytes, crossing into the engine as r, g, b, a.
    public struct Color32
    {
        public byte r, g, b, a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        // Each channel clamped to 0..1, times 255, truncated (0.999 gives 254).
        public static implicit operator Color32(Color c)
        {
            return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        }

        static byte ToByte(float channel)
        {
            return (byte)((uint)((double)Mathf.Clamp01(channel) * 255.0) & 0xFF);
        }

        public override string ToString()
        {
            return string.Format("RGBA({0}, {1}, {2}, {3})", r, g, b, a);
        }
    }
}
