namespace Game.UI
{
    // Four signed bytes in order: a message handler fills them from four consecutive bytes of a
    // server message, an area screen builds one as (-1, 0, 0, value).
    public class ByteQuad
    {
        public sbyte b0, b1, b2, b3;

        public ByteQuad() { }

        public ByteQuad(sbyte b0, sbyte b1, sbyte b2, sbyte b3)
        {
            this.b0 = b0;
            this.b1 = b1;
            this.b2 = b2;
            this.b3 = b3;
        }
    }
}
