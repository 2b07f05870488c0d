using Game.Foundation;
using Game.UI;

namespace Game.Net
{
    // The records of the game data cache's sets, as the server sends them.

    // One versioned encoded image; a record whose base id is not -1 patches the start of its
    // base record's bytes.
    public class ImageRecord
    {
        // The encoded bytes until the set is complete, then null.
        public sbyte[] data;
        public GameImage image;
        public short id;
        public short version;
        public short baseId = -1;
    }

    // A template of the template set: kind -2 plain, kind -1 a map label, 0 or more a variant of
    // the template of that id.
    public class DataTemplate
    {
        public int[] valuePair = new int[2];
        public string name;
        public short kind;
        public short id;
        public short picture;
        public sbyte layer;
        public sbyte byteB;

        // Draws the template's picture for a figure frame at (x, y) with the facing (2 mirrors);
        // the plain and variant templates have none of their own.
        public virtual void Paint(DrawSurface surface, int frame, int x, int y, int facing, int flag)
        {
        }
    }

    public class PlainTemplate : DataTemplate
    {
    }

    public partial class MapLabel : DataTemplate
    {
        public sbyte byteC;
        public sbyte byteD;
        public short[] iconIds = new short[15];
        public sbyte[] offsetsX = new sbyte[15];
        public sbyte[] offsetsY = new sbyte[15];
    }

    public class VariantTemplate : DataTemplate
    {
        public short imageRecordId;
    }

    // A keyed record: the keyed text set fills id, title, text, value element 0, flag and
    // number; the item tables fill id and both value elements; the multi-list screen's lists
    // (item messages 60, 62, 71) id and count.
    public class KeyedEntry
    {
        public short id;
        public string title;
        public string text;
        public int[] value = new int[2];
        public sbyte flag;
        public short number;
        public int count;

        // Both texts start empty (a missing value is not an empty text).
        public KeyedEntry()
        {
            title = "";
            text = "";
        }

        // The first entry of the list whose id is that id, or null; the list holds entries only.
        public static KeyedEntry FindById(ObjectList list, int id)
        {
            for (int i = 0; i < list.Count(); i++)
            {
                KeyedEntry entry = (KeyedEntry)list.Get(i);
                if (entry.id == id)
                    return entry;
            }
            return null;
        }
    }

    public class MapObjectPlacement
    {
        public bool visible;
        public short number;
        public short kindId;
        public sbyte extra;
        public int x;
        public int y;
    }
}
