using System.Text;
using Game.Foundation;
using MirelEngine;

namespace GameTests
{
    // On the first level of a player run, in its first update: loads the record under RecordKey
    // and says what it found ("[store] loaded <hex>" or "[store] loaded none"); when there was
    // none, saves Record there ("[store] saved <hex>"), so that the next run of the player on the
    // same preferences finds it. Also opens the game's palette picture as a resource stream and
    // says its first four bytes ("[store] palette <b0> <b1> <b2> <b3>").
    public class PlayerStoreBehaviour : MonoBehaviour
    {
        public const string RecordKey = "tests.player.record";
        public static readonly sbyte[] Record = { 0, 127, -128, -1, 42 };

        int m_Frame;

        void Update()
        {
            if (++m_Frame != 1)
                return;
            StoreProbe.NameMainThread();
            sbyte[] loaded = LocalStore.Load(RecordKey);
            Debug.Log("[store] loaded " + (loaded == null ? "none" : Hex(loaded)));
            if (loaded == null)
            {
                LocalStore.Save(RecordKey, Record);
                Debug.Log("[store] saved " + Hex(Record));
            }
            DataStream palette = DataStream.OpenResource("Images/Palette");
            Debug.Log("[store] palette " + palette.ReadUnsignedByte() + " " + palette.ReadUnsignedByte() + " " + palette.ReadUnsignedByte() + " " +
                      palette.ReadUnsignedByte());
            palette.Close();
        }

        static string Hex(sbyte[] bytes)
        {
            StringBuilder text = new StringBuilder();
            foreach (sbyte b in bytes)
                text.Append((b & 0xFF).ToString("X2"));
            return text.ToString();
        }
    }
}
