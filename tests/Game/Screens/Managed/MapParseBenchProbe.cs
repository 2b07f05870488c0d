using System;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The map record's derivation measured against its floor (bench/GameMapBenchmark.cpp): ParseMap
    // of a 256 x 127 record of floor, obstacle, furniture and door graphics, against a plain loop
    // that copies the same bytes into a 16-bit array.
    public static class MapParseBenchProbe
    {
        const int Width = 256;
        const int Height = 127;
        static sbyte[] record;
        static short[] copy;
        static World world;

        // The cells of one record.
        public static int Prepare()
        {
            Random random = new Random(26);
            record = new sbyte[Width * Height];
            for (int i = 0; i < record.Length; i++)
            {
                int r = random.Next(100);
                int g = r < 60 ? random.Next(7) : r < 90 ? 7 + random.Next(110) : 124 + random.Next(9);
                record[i] = (sbyte)g;
            }
            copy = new short[record.Length];
            world = new World();
            Parse();
            return World.mapWidth == Width && World.tileCodes.Length == record.Length ? record.Length : -1;
        }

        public static void Parse()
        {
            World.mapHeight = Height;
            World.mapId = -1;
            World.decorations.Clear();
            world.ParseMap(new DataStream(record), 1, true);
        }

        public static void Copy()
        {
            DataStream stream = new DataStream(record);
            sbyte[] bytes = new sbyte[record.Length];
            stream.ReadInto(bytes);
            for (int i = 0; i < bytes.Length; i++)
                copy[i] = (short)(bytes[i] & 0xFF);
        }
    }
}
