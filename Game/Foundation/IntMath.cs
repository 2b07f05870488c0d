namespace Game.Foundation
{
    // Integer helpers of the game's code (two's complement: Abs of int.MinValue is itself).
    public static class IntMath
    {
        public static int Abs(int a) { return a <= 0 ? unchecked(-a) : a; }
        public static int Min(int a, int b) { return a < b ? a : b; }
        public static int Max(int a, int b) { return b < a ? a : b; }
    }
}
