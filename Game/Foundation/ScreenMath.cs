using System;
using Game.Screens;

namespace Game.Foundation
{
    // Integer geometry of the screen and the map: whole-degree tables scaled by 1024 (10
    // fraction bits), the angle of a vector (y up: 0 is +x, 90 up, 180 -x, 270 down), angle
    // folding, an integer square root, rectangle overlap and the screens' random source.
    public class ScreenMath
    {
        public static RandomSource random;
        public static short[] sinTable;
        public static short[] cosTable;
        public static int[] tanTable;

        // Sines of 0 .. 90 degrees times 1024, rounded: the game's constant data.
        static readonly short[] SineData = {
            0, 18, 36, 54, 71, 89, 107, 125, 143, 160, 178, 195, 213, 230, 248, 265, 282, 299, 316, 333,
            350, 367, 384, 400, 416, 433, 449, 465, 481, 496, 512, 527, 543, 558, 573, 587, 602, 616, 630, 644,
            658, 672, 685, 698, 711, 724, 737, 749, 761, 773, 784, 796, 807, 818, 828, 839, 849, 859, 868, 878,
            887, 896, 904, 912, 920, 928, 935, 943, 949, 956, 962, 968, 974, 979, 984, 989, 994, 998, 1002, 1005,
            1008, 1011, 1014, 1016, 1018, 1020, 1022, 1023, 1023, 1024, 1024 };

        static ScreenMath()
        {
            random = new RandomSource();
            sinTable = new short[91];
            Array.Copy(SineData, sinTable, 91);
        }

        public ScreenMath()
        {
        }

        // Builds the cosine and tangent tables; the controller's start-up calls it once before
        // any angle is used.
        public static void InitTables()
        {
            cosTable = new short[91];
            tanTable = new int[91];
            for (int i = 0; i <= 90; i++)
                cosTable[i] = sinTable[90 - i];
            for (int i = 0; i <= 90; i++)
                tanTable[i] = cosTable[i] == 0 ? 32767 : (sinTable[i] << 10) / cosTable[i];
        }

        // Defined for -360 .. 719, which one fold brings into 0 .. 360.
        public static int SinTable(int degrees)
        {
            int a = NormalizeAngle(degrees);
            if (a < 90) return sinTable[a];
            if (a < 180) return sinTable[180 - a];
            if (a < 270) return -sinTable[a - 180];
            return -sinTable[360 - a];
        }

        public static int CosTable(int degrees)
        {
            int a = NormalizeAngle(degrees);
            if (a < 90) return cosTable[a];
            if (a < 180) return -cosTable[180 - a];
            if (a < 270) return -cosTable[a - 180];
            return cosTable[360 - a];
        }

        public static int TanTable(int degrees)
        {
            int a = NormalizeAngle(degrees);
            if (a < 90) return tanTable[a];
            if (a < 180) return -tanTable[180 - a];
            if (a < 270) return tanTable[a - 180];
            return -tanTable[360 - a];
        }

        // The first angle 0 .. 90 whose tangent reaches t; 0 when none does. The table rises
        // with the angle, so a binary search finds the same first angle as a walk from 0. The
        // answers for 0 < t <= tanTable[90] are kept as they are found (255: not yet), for the
        // tangent table they were found with.
        public static int ArcTan(int t)
        {
            int[] tan = tanTable;
            if (tan[90] < t)
                return 0;
            if (t <= 0 || t >= ArcTanKeptLimit)
                return SearchArcTan(tan, t);
            if (arcTanTable != tan)
            {
                arcTanKept = new byte[ArcTanKeptLimit];
                for (int i = 0; i < ArcTanKeptLimit; i++)
                    arcTanKept[i] = 255;
                arcTanTable = tan;
            }
            int known = arcTanKept[t];
            if (known == 255)
                arcTanKept[t] = (byte)(known = SearchArcTan(tan, t));
            return known;
        }

        const int ArcTanKeptLimit = 32768;
        static byte[] arcTanKept;
        static int[] arcTanTable;

        static int SearchArcTan(int[] tan, int t)
        {
            int low = 0, high = 90;
            while (low < high)
            {
                int mid = (low + high) >> 1;
                if (tan[mid] >= t)
                    high = mid;
                else
                    low = mid + 1;
            }
            return low;
        }

        // The angle 0 .. 359 of (dx, dy) with y up.
        public static int Angle(int dx, int dy)
        {
            if (dx == 0)
                return dy <= 0 ? 270 : 90;
            int r = (dy << 10) / dx;
            int e = ArcTan(Abs(r));
            if (dy >= 0 && dx < 0) return 180 - e;
            if (dy < 0 && dx < 0) return e + 180;
            if (dy < 0 && dx > 0) return 360 - e;
            return e;
        }

        public static int AngleFolded(int dx, int dy)
        {
            int a = Angle(dx, dy);
            return a >= 315 ? 360 - a : a;
        }

        // One fold only: 720 gives 360.
        public static int NormalizeAngle(int degrees)
        {
            if (degrees >= 360) return degrees - 360;
            if (degrees < 0) return degrees + 360;
            return degrees;
        }

        public static int AngleDelta(int from, int to)
        {
            int d = to - from;
            if (d < -180) d += 360;
            if (d > 180) d -= 360;
            return d;
        }

        // The raw next value modulo n.
        public static int NextRandom(int n)
        {
            return random.Next() % n;
        }

        public static int Random(int n)
        {
            return random.NextInt(n);
        }

        public static int RandomPick(int a, int b)
        {
            return random.NextInt(2) != 0 ? b : a;
        }

        public static int Abs(int a)
        {
            return a < 0 ? -a : a;
        }

        // Touching edges count as overlap.
        public static bool RectsOverlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2)
        {
            return x1 + w1 >= x2 && x2 + w2 >= x1 && y1 + h1 >= y2 && y2 + h2 >= y1;
        }

        // Newton's iteration from (n + 1) / 2 until two estimates differ by at most 1; may be one
        // off the exact floor of the root. The answers below SqrtKeptLimit are kept as they are
        // found (plus one, so that 0 stands for not yet).
        public static int Sqrt(int n)
        {
            if (n <= 0)
                return 0;
            if (n >= SqrtKeptLimit)
                return NewtonSqrt(n);
            int[] kept = sqrtKept;
            if (kept == null)
                sqrtKept = kept = new int[SqrtKeptLimit];
            int known = kept[n];
            if (known == 0)
                kept[n] = known = NewtonSqrt(n) + 1;
            return known - 1;
        }

        const int SqrtKeptLimit = 16384;
        static int[] sqrtKept;

        static int NewtonSqrt(int n)
        {
            int x = (n + 1) / 2;
            while (true)
            {
                int next = x / 2 + n / (2 * x);
                int step = x - next;
                if (step <= 1 && step >= -1)
                    return next;
                x = next;
            }
        }

        public static int Distance(int x1, int y1, int x2, int y2)
        {
            return Sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
        }

        public static int UnsignedByte(sbyte value)
        {
            return value & 0xFF;
        }

        public static int ReadUInt16BE(int position, sbyte[] bytes)
        {
            return ((bytes[position] & 0xFF) << 8) | (bytes[position + 1] & 0xFF);
        }

        public static short ReadInt16LE(sbyte[] bytes)
        {
            return (short)((bytes[1] << 8) | (bytes[0] & 255));
        }

        // In place; null comes back unchanged.
        public static sbyte[] InvertBytes(sbyte[] bytes)
        {
            if (bytes == null)
                return null;
            for (int i = 0; i < bytes.Length; i++)
                bytes[i] = (sbyte)~bytes[i];
            return bytes;
        }

        // A one-byte record under the key: the value's low 8 bits.
        public static void SaveByte(string key, int value)
        {
            LocalStore.Save(key, new sbyte[] { (sbyte)value });
        }

        // The record's first byte, signed; -1 when there is none.
        public static int LoadByte(string key)
        {
            sbyte[] record = LocalStore.Load(key);
            return record == null ? -1 : record[0];
        }

        // The keyboard form's checksum: 1 plus the string hash of each command label of its
        // list, wrapping at 32 bits. Without the form's instance there is no list to sum: the
        // checksum is 1.
        public static void SumListValues()
        {
            int sum = 1;
            LoginScreen form = LoginScreen.Instance;
            if (form != null && form.Commands != null)
            {
                for (int i = 0; i < form.Commands.Count(); i++)
                {
                    SoftCommand command = form.Commands.Get(i) as SoftCommand;
                    if (command != null && command.Label != null)
                        unchecked { sum += StringHash(command.Label); }
                }
            }
            LoginScreen.Checksum = sum;
        }

        // The class library's string hash: pairs of UTF-16 units as h * 961 + a * 31 + b, a last
        // unpaired unit as h * 31 + c, wrapping at 32 bits. The checksum of the keyboard form.
        public static int StringHash(string text)
        {
            int h = 0;
            int i = 0;
            unchecked
            {
                for (; i + 1 < text.Length; i += 2)
                    h = h * 961 + text[i] * 31 + text[i + 1];
                if (i < text.Length)
                    h = h * 31 + text[i];
            }
            return h;
        }

        public static GameImage ImageFromBytes(byte[] bytes)
        {
            return GameImage.FromBytes(bytes);
        }

        // Images that arrive in two parts: first, then second.
        public static GameImage ImageFromSignedBytes(sbyte[] first, sbyte[] second)
        {
            sbyte[] joined = new sbyte[first.Length + second.Length];
            Array.Copy(first, 0, joined, 0, first.Length);
            Array.Copy(second, 0, joined, first.Length, second.Length);
            return ImageFromBytes(ByteConvert.ToUnsignedBytes(joined));
        }

        public static GameImage ImageRegion(int x, int y, int w, int h, GameImage image)
        {
            return GameImage.CreateRegion(image, x, y, w, h, 0);
        }
    }
}
