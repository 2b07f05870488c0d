using System;
using Game.Foundation;
using Game.Net;
using MirelEngine;

namespace GameTests
{
    // Fuzz target of the game's data synchronisation (mirel-managed-fuzz DataFuzz): the input's
    // first byte chooses what reads the rest. Server replies: the data reply handler through the
    // dispatcher (one of its seven commands, after a catalogue, so that image records have a
    // list to land in), which must never raise. Set and stored formats: the game data cache's set
    // parsers, its stored image list, the item tables' catalogue table, and a catalogue run over
    // a stored record holding the bytes (stored data is outside data too). Those may refuse with
    // a FormatException or a short read of the byte reader, nothing else; a refused set leaves
    // the previous one in place.
    public static class DataFuzz
    {
        static readonly int[] commands = { -11, -14, -15, -16, -37, -40, -41 };
        static readonly string[] stored = {
            GameDataCache.FrameSetName, GameDataCache.TemplateSetName, GameDataCache.TextSetName, GameDataCache.KindSetName,
            GameDataCache.PlacementSetName, GameDataCache.ImageListName, GameDataCache.VersionName,
        };

        public static int Run(sbyte[] input)
        {
            if (input.Length < 2)
                return 0;
            DataProbe.Reset();
            int target = (input[0] & 0xFF) % 10;
            int choice = input[1] & 0xFF;
            sbyte[] body = new sbyte[input.Length - 2];
            Array.Copy(input, 2, body, 0, body.Length);
            GameDataCache cache = GameDataCache.GetInstance();
            switch (target)
            {
            case 0:
            {
                ObjectList records = new ObjectList();
                records.Add(new ImageRecord { id = 1, version = 1 });
                records.Add(new ImageRecord { id = 2, version = 1 });
                cache.OnCatalogue(records, 1, 1, 1, 1, 1, 0);
                int command = commands[choice % commands.Length];
                DataProbe.Handle(command, body);
                return 1 + command;
            }
            case 1:
                Refusable(delegate { GameDataCache.ParseImageList(body); });
                break;
            case 2:
                Refusable(delegate { GameDataCache.ParseFrames(body); });
                break;
            case 3:
                Refusable(delegate { GameDataCache.ParseTemplates(body, (choice & 1) != 0); });
                break;
            case 4:
                ApplyKeeping(delegate { cache.ApplyTemplateSet(body); });
                break;
            case 5:
                ApplyKeeping(delegate { cache.ApplyTextSet(body); });
                break;
            case 6:
                ApplyKeeping(delegate { cache.ApplyKindSet(body); });
                break;
            case 7:
                ApplyKeeping(delegate { cache.ApplyPlacementSet(body); });
                break;
            case 8:
            {
                // A stored record of the bytes, then a catalogue: it loads, or is deleted and
                // requested; the catalogue step itself never raises.
                string name = stored[choice % stored.Length];
                LocalStore.Save(name, body);
                ObjectList records = new ObjectList();
                records.Add(new ImageRecord { id = 1, version = 1 });
                cache.OnCatalogue(records, 0, 0, 0, 0, 0, 0);
                break;
            }
            case 9:
                Refusable(delegate { DataTables.ParseCatalogueTable(body); });
                break;
            }
            return 100 + target;
        }

        delegate void Step();

        // The step may refuse its bytes only with the readers' own failures.
        static void Refusable(Step step)
        {
            try
            {
                step();
            }
            catch (FormatException)
            {
            }
            catch (IndexOutOfRangeException failure)
            {
                if (failure.TargetSite == null || failure.TargetSite.DeclaringType != typeof(ByteReader))
                    throw;
            }
        }

        // A refused reply leaves the previous sets as they were.
        static void ApplyKeeping(Step step)
        {
            string before = DataProbe.Sets();
            bool refused = true;
            Refusable(delegate { step(); refused = false; });
            if (refused && DataProbe.Sets() != before)
                throw new Exception("A refused set changed the sets: " + before + " -> " + DataProbe.Sets());
        }

        static sbyte[] Seed(int target, int choice, params int[] body)
        {
            sbyte[] seed = new sbyte[body.Length + 2];
            seed[0] = (sbyte)target;
            seed[1] = (sbyte)choice;
            for (int i = 0; i < body.Length; i++)
                seed[i + 2] = (sbyte)body[i];
            return seed;
        }

        public static sbyte[][] Seeds()
        {
            int[] label = new int[] { 0, 1, 0, 5, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0, 1, 0x61, 1, 2, 3, 4, 0, 9 };
            int[] labelTail = new int[label.Length + 60];
            Array.Copy(label, labelTail, label.Length);
            return new sbyte[][] {
                Seed(0, 0, 1, 0, 1, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0, 0, 0, 0),
                Seed(0, 1, 0, 1, 0, 2, 0, 3, 1, 2, 3, 0, 2),
                Seed(0, 2, 0, 1, 0, 2, 0, 3, 200, 4, 0xFB, 6),
                Seed(0, 3, 0, 2, 0, 5, 0, 0, 0, 1, 0, 2, 0xFF, 0xFE, 0, 1, 0x78, 1, 0, 3, 0, 6, 0, 0, 0, 1, 0, 2, 0, 5, 0, 7),
                Seed(0, 4, 0, 1, 0, 4, 0, 2, 0x74, 0x69, 0, 1, 0x74, 0xFF, 0xFF, 0xFF, 0xF9, 3, 0, 2),
                Seed(0, 5, 0, 1, 0, 6, 0, 1, 0x67, 0, 1, 0x74, 0, 9, 0, 8, 0xFF, 2, 0x7F, 0xFF, 0, 4, 1, 1, 5, 6),
                Seed(0, 6, 0, 1, 0, 3, 0, 12, 7, 0xFE, 40),
                Seed(1, 0, 0, 2, 0, 1, 0xFF, 0xFF, 0, 0, 0, 2, 0xAA, 0xBB, 0, 7, 0, 2, 0, 1, 0, 0, 0, 0, 0xFF, 0xFD),
                Seed(2, 0, 0, 1, 0, 2, 0, 3, 200, 4, 0xFB, 6),
                Seed(3, 1, 0, 9, 0, 0, 0, 1, 0, 2, 0xFF, 0xFE, 0, 1, 0x78, 1, 0, 3),
                Seed(4, 0, labelTail),
                Seed(6, 0, 0, 1, 0, 6, 0, 1, 0x67, 0, 1, 0x74, 0, 9, 0, 8, 0xFF, 2, 0x7F, 0xFF, 0, 4, 1, 1, 5, 6),
                Seed(7, 0, 0, 1, 0, 3, 0, 12, 7, 0xFE, 40),
                Seed(8, 5, 0, 1, 0, 1, 0xFF, 0xFF, 0, 0, 0, 1, 0x89, 0, 1),
                Seed(8, 6, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1),
                Seed(8, 0, 0, 5, 0),
                Seed(9, 0, 0, 1, 3, 0, 3, 0x63, 0x61, 0x70, 1, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 16,
                     0, 17, 0, 1, 4, 0, 40, 0, 55, 0, 41, 0, 0, 1, 0, 20, 0, 21, 22, 23, 0, 2, 0x6F, 0x6E, 0, 24, 0, 25, 0),
            };
        }
    }
}
