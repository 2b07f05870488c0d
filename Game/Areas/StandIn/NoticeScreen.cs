using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Stand-in for the areas' options screen: its shared instance, its volume setting (which the
    // sound bank and the music fades read), its option array, its height and the table it loads
    // at start from a stored record. The areas issue replaces it with the screen itself (its
    // panel, its option values and the game data cache's record).
    public class NoticeScreen : ScreenBase
    {
        // The stored record of the table: a count (unsigned byte), then that many signed bytes.
        public const string TableRecordKey = "NoticeTable";
        // The options record: 6 signed bytes, the volume, then Values [0] to [4].
        public const string OptionsRecordKey = "NoticeOptions";
        public const int ValueCount = 5;

        static NoticeScreen instance;

        // 0 to 100 in steps of 10; the screen starts at 10.
        public int Volume = 10;
        // The five option values, each 0 or 1; [4] is the variant the variant choice stored.
        // Every layout makes them zeros again until the next load.
        public int[] Values = new int[ValueCount];
        // Entry 0 not 0 hides the characters' name labels.
        public sbyte[] Options = new sbyte[4];
        // The loaded table; empty until a record is loaded.
        public sbyte[] Table = new sbyte[0];
        public int Height;

        // The shared instance, created on first use.
        public static NoticeScreen GetInstance()
        {
            if (instance == null)
                instance = new NoticeScreen();
            return instance;
        }

        // The shared instance or null, without creating it (compared with the current screen).
        public static NoticeScreen Instance
        {
            get { return instance; }
        }

        // Whether the shared instance exists, without creating it.
        public static bool Exists
        {
            get { return instance != null; }
        }

        public void ComputeHeight()
        {
            Height = GameController.ScreenHeight;
            Values = new int[ValueCount];
            StandInLog.Call("NoticeScreen.ComputeHeight " + Height);
        }

        // The height, then the table of the stored record; without a record the table stays as
        // it was. A record shorter than its count reads the missing values as 0.
        public void LoadTable()
        {
            ComputeHeight();
            LoadOptions();
            sbyte[] record = LocalStore.Load(TableRecordKey);
            if (record == null)
            {
                StandInLog.Call("NoticeScreen.LoadTable: no record");
                return;
            }
            DataStream stream = new DataStream(record);
            sbyte[] table = new sbyte[stream.ReadUnsignedByte()];
            for (int i = 0; i < table.Length; i++)
                table[i] = stream.ReadByte();
            stream.Release();
            Table = table;
            StandInLog.Call("NoticeScreen.LoadTable " + table.Length + " values");
        }

        // The options record: the volume, then the values, where any byte other than 0 and 1
        // reads as 0 (missing bytes read 0); without a record the values stay 0 and the volume as
        // it was.
        void LoadOptions()
        {
            sbyte[] record = LocalStore.Load(OptionsRecordKey);
            if (record == null)
                return;
            DataStream stream = new DataStream(record);
            Volume = stream.ReadByte();
            for (int i = 0; i < ValueCount; i++)
            {
                int value = stream.ReadByte();
                Values[i] = value == 1 ? 1 : 0;
            }
            stream.Release();
        }

        // Stores the volume and writes the options record (the volume and the five values, one
        // byte each).
        public void SaveSelection(int volume)
        {
            Volume = volume;
            sbyte[] record = new sbyte[1 + ValueCount];
            record[0] = (sbyte)volume;
            for (int i = 0; i < ValueCount; i++)
                record[i + 1] = (sbyte)Values[i];
            LocalStore.Save(OptionsRecordKey, record);
        }

        // Tests: forgets the shared instance.
        internal static void Forget()
        {
            instance = null;
        }
    }
}
