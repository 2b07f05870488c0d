using System;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The map record's derivation measured against its floor (bench/GameMapBenchmark.cpp): ParseMap
    // of a 256 x 127 record of floor, obstacle, furniture and door graphics with a few
    // decorations, against a plain loop
    // that copies the same bytes into a 16-bit array.
    public static class MapParseBenchProbe
    {
        const int Width = 256;
        const int Height = 127;
        static sbyte[] record;
        static short[] copy;
        static World world;
        static GameCharacter player;
        static MapCamera camera;

        // The cells of one record.
        public static int Prepare()
        {
            // Plain floor, obstacle and furniture graphics, 5% door cells, and a sign, shop or
            // entry run every 1,300 cells or so (about 25 decorations, as on the game's maps).
            Random random = new Random(26);
            record = new sbyte[Width * Height];
            int[] special = { 24, 27, 98, 110, 121, 122, 135, 137, 138, 141, 142, 143, 144, 146, 153, 133 };
            for (int i = 0; i < record.Length; i++)
            {
                int r = random.Next(100);
                int g;
                if (r < 5)
                    g = 124 + random.Next(9);
                else
                {
                    do
                        g = r < 60 ? random.Next(7) : 7 + random.Next(113);
                    while (IsSpecial(g));
                }
                record[i] = (sbyte)g;
            }
            for (int k = 0; k < 25; k++)
                record[(k * 1301 + 7) % record.Length] = (sbyte)special[k % special.Length];
            copy = new short[record.Length];
            world = new World();
            player = new GameCharacter();
            camera = new MapCamera();
            Enter();
            Parse();
            return World.mapWidth == Width && World.tileCodes.Length == record.Length ? record.Length : -1;
        }

        static bool IsSpecial(int g)
        {
            return (g >= 24 && g <= 28) || g == 63 || g == 65 || g == 68 || g == 69 || g == 97 || g == 98 || g == 102 || g == 110;
        }

        // The benchmark's probes share the game's statics: the parse moves the player and resets the
        // camera, so it gets its own of each, and a standard map.
        public static int Enter()
        {
            GameSettings.Player = player;
            MapCamera.instance = camera;
            World.customMapId = -1;
            World.lastRequestCode = -1;
            return 0;
        }

        public static void Parse()
        {
            World.mapHeight = Height;
            World.mapId = -1;
            World.decorations.Clear();
            world.ParseMap(new DataStream(record), 1, true);
        }

        // The four calls ParseMap makes of the stand-ins still in its place (each one log line):
        // their share of ParseMap's time goes when the camera, sorting and path finder are real.
        public static void StandIns()
        {
            MapCamera.GetInstance().Reset(1);
            World.SortObjects(World.decorations);
            World.InitPathBuffers();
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
