namespace Game.Areas
{
    // The RC4 keystream generator. The Xiangqi position draws its hash values from it once, with
    // a key of one zero byte, so that every client computes the same keys.
    public class Rc4Stream
    {
        public int[] state = new int[256];
        public int x;
        public int y;

        public void Init(byte[] key)
        {
            for (int i = 0; i < 256; i++)
                state[i] = i;
            x = y = 0;
            int j = 0;
            for (int i = 0; i < 256; i++)
            {
                j = (j + state[i] + key[i % key.Length]) & 255;
                Swap(i, j);
            }
        }

        public void Swap(int i, int j)
        {
            int t = state[i];
            state[i] = state[j];
            state[j] = t;
        }

        public int NextByte()
        {
            x = (x + 1) & 255;
            y = (y + state[x]) & 255;
            Swap(x, y);
            return state[(state[x] + state[y]) & 255];
        }

        // Four bytes, the first drawn the lowest.
        public int NextInt()
        {
            int b0 = NextByte(), b1 = NextByte(), b2 = NextByte(), b3 = NextByte();
            return b0 + (b1 << 8) + (b2 << 16) + (b3 << 24);
        }
    }
}
