namespace Game.Screens
{
    // The resource packs' scrambling key and image suffix. The data builder writes its packs with
    // these same values: its CMake step reads the two lines below (tools/databuilder/CMakeLists.txt),
    // so each stays on one line, the key as 13 decimal signed bytes.
    public static class PackFormat
    {
        public static readonly sbyte[] Key = { 77, -23, 5, 102, -128, 61, -7, 34, 119, -66, 9, -101, 43 };
        public const string ImageSuffix = ".png";
    }
}
