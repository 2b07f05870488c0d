using System;
using System.Reflection;
using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using MirelEngine;

namespace GameTests
{
    // Fuzz target of the game's records kept in the preferences (mirel-managed-fuzz
    // StoredRecordFuzz): stored data is outside data too. The input's first byte chooses the
    // reader, the second what it reads, the rest is the record (or, for the store's own text, the
    // preference's text). Each reader must never raise and must keep what its record promises:
    //   0 ScriptHost.LoadSettings: the two flags from the record's first two bytes, flag 3 set
    //     when the fixed-server flag is;
    //   1 ScreenMath.LoadByte: the record's first byte, -1 for none;
    //   2 NoticeScreen.LoadTable (its table record): a table of the record's first byte's length
    //     holding the bytes after it (zeros past the record's end);
    //   3 GameDataCache's stored versions: five ints, or the record deleted with the versions kept;
    //   4 DataTables.OnItemCatalogue over its stored records (the versions, the metadata, the
    //     frame table, the catalogue table or an image, chosen by the second byte), after which
    //     the requests it counts are those it sent;
    //   5 LocalStore's text: a preference of the bytes as text reads back as the record whose hex
    //     text it is (either case), or as no record.
    public static class StoredRecordFuzz
    {
        const string ByteKey = "StoredRecordFuzz.Byte";
        static readonly string[] itemRecords = {
            DataTables.VersionsName, DataTables.MetadataName, DataTables.FrameTableName,
            DataTables.CatalogueTableName, DataTables.ImageKeyPrefix + "0",
        };
        static readonly MethodInfo loadVersions =
            typeof(GameDataCache).GetMethod("LoadVersions", BindingFlags.Static | BindingFlags.NonPublic);

        public static int Run(sbyte[] input)
        {
            if (input.Length < 2)
                return 0;
            DataProbe.Reset();
            int reader = (input[0] & 0xFF) % 6;
            int choice = input[1] & 0xFF;
            sbyte[] record = new sbyte[input.Length - 2];
            Array.Copy(input, 2, record, 0, record.Length);
            switch (reader)
            {
            case 0:
            {
                GameSettings.StoredOption1 = GameSettings.UseFixedServer = GameSettings.StoredOption3 = false;
                LocalStore.Save(ScriptHost.SettingsRecordKey, record);
                ScriptHost.LoadSettings();
                bool first = record.Length > 0 && record[0] > 0, second = record.Length > 1 && record[1] > 0;
                if (GameSettings.StoredOption1 != first || GameSettings.UseFixedServer != second || GameSettings.StoredOption3 != second)
                    throw new Exception("Settings " + GameSettings.StoredOption1 + " " + GameSettings.UseFixedServer + " " + GameSettings.StoredOption3 + " from " + Hex(record));
                return 1 + (first ? 2 : 0) + (second ? 4 : 0);
            }
            case 1:
            {
                LocalStore.Save(ByteKey, record);
                int value = ScreenMath.LoadByte(ByteKey);
                int expected = record.Length == 0 ? -1 : record[0];
                if (value != expected)
                    throw new Exception("LoadByte gave " + value + " for " + Hex(record));
                return 10 + (value < 0 ? 0 : 1);
            }
            case 2:
            {
                NoticeScreen screen = NoticeScreen.GetInstance();
                screen.Table = new sbyte[0];
                LocalStore.Save(NoticeScreen.TableRecordKey, record);
                screen.LoadTable();
                if (record.Length == 0)
                {
                    if (screen.Table.Length != 0)
                        throw new Exception("A table of " + screen.Table.Length + " without a record");
                    return 20;
                }
                if (screen.Table.Length != (record[0] & 0xFF))
                    throw new Exception("A table of " + screen.Table.Length + " from " + Hex(record));
                for (int i = 0; i < screen.Table.Length; i++)
                    if (screen.Table[i] != (i + 1 < record.Length ? record[i + 1] : 0))
                        throw new Exception("Table byte " + i + " is " + screen.Table[i] + " from " + Hex(record));
                return 21 + (screen.Table.Length + 1 > record.Length ? 1 : 0);
            }
            case 3:
            {
                GameDataCache.TemplateVersion = GameDataCache.KindVersion = GameDataCache.FrameVersion = 7;
                GameDataCache.TextVersion = GameDataCache.PlacementVersion = 7;
                LocalStore.Save(GameDataCache.VersionName, record);
                loadVersions.Invoke(null, null);
                if (record.Length >= 20)
                {
                    ByteReader r = new ByteReader(record);
                    int[] expected = { r.ReadInt(), r.ReadInt(), r.ReadInt(), r.ReadInt(), r.ReadInt() };
                    int[] read = { GameDataCache.TemplateVersion, GameDataCache.KindVersion, GameDataCache.FrameVersion, GameDataCache.TextVersion, GameDataCache.PlacementVersion };
                    for (int i = 0; i < 5; i++)
                        if (read[i] != expected[i])
                            throw new Exception("Version " + i + " is " + read[i] + " from " + Hex(record));
                    return 30;
                }
                if (record.Length > 0 && PlayerPrefs.GetString(GameDataCache.VersionName) != "")
                    throw new Exception("A short versions record is kept: " + Hex(record));
                if (GameDataCache.TemplateVersion != 7 || GameDataCache.PlacementVersion != 7)
                    throw new Exception("A short versions record changed the versions");
                return 31;
            }
            case 4:
            {
                string name = itemRecords[choice % itemRecords.Length];
                LocalStore.Save(name, record);
                int n = (choice >> 3) % 5;
                short[] versions = new short[n];
                for (int i = 0; i < n; i++)
                    versions[i] = (short)(i + 1);
                DataTables.OnItemCatalogue(n, new short[0], versions, choice >> 5, 1);
                string sent = DataProbe.Sent();
                int requests = 0;
                foreach (string request in sent.Split(' '))
                    if (request.StartsWith("54") || request.StartsWith("55") || request.StartsWith("56"))
                        requests++;
                if (requests != DataTables.LoadedVersion)
                    throw new Exception(DataTables.LoadedVersion + " requests counted, sent: " + sent);
                return 40 + requests;
            }
            default:
            {
                string text = Encoding.ASCII.GetString(ByteConvert.ToUnsignedBytes(record));
                PlayerPrefs.SetString(ByteKey, text);
                sbyte[] read = LocalStore.Load(ByteKey);
                if (read == null)
                    return 50;
                if (Hex(read) != text.ToUpperInvariant())
                    throw new Exception("The text " + text + " read as " + Hex(read));
                return 51;
            }
            }
        }

        static string Hex(sbyte[] bytes)
        {
            StringBuilder text = new StringBuilder();
            foreach (sbyte b in bytes)
                text.Append(((byte)b).ToString("X2"));
            return text.ToString();
        }

        static sbyte[] Seed(int reader, int choice, params int[] record)
        {
            sbyte[] seed = new sbyte[record.Length + 2];
            seed[0] = (sbyte)reader;
            seed[1] = (sbyte)choice;
            for (int i = 0; i < record.Length; i++)
                seed[i + 2] = (sbyte)record[i];
            return seed;
        }

        static int[] Text(string text)
        {
            int[] bytes = new int[text.Length];
            for (int i = 0; i < text.Length; i++)
                bytes[i] = text[i];
            return bytes;
        }

        public static sbyte[][] Seeds()
        {
            return new sbyte[][] {
                Seed(0, 0, 1, 1), Seed(0, 0, 0, 1, 5), Seed(0, 0, 1), Seed(0, 0),
                Seed(1, 0, 5), Seed(1, 0, -3, 4), Seed(1, 0),
                Seed(2, 0, 3, 10, 20, 30), Seed(2, 0, 4, 1), Seed(2, 0, 0), Seed(2, 0, 255), Seed(2, 0),
                Seed(3, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5), Seed(3, 0, 0, 0, 0, 1), Seed(3, 0),
                Seed(4, 0, 0, 0, 0, 1, 0, 0, 0, 1), Seed(4, 1 + 8 * 2, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 2),
                Seed(4, 2 + 8, 0, 1, 0, 2), Seed(4, 3 + 8, 0, 0), Seed(4, 4 + 8 * 3, 0x89, 0x50, 0x4E, 0x47),
                Seed(5, 0, Text("00FFa0")), Seed(5, 0, Text("0")), Seed(5, 0, Text("GG")), Seed(5, 0),
            };
        }
    }
}
