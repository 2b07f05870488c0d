using Game.Net;

namespace Game.Foundation
{
    // Collects the fields of a record to be stored (LocalStore.Save), with the byte writer's
    // big-endian writes.
    public class RecordWriter : ByteWriter
    {
        // The bytes written (an empty array when none).
        public sbyte[] GetBytes()
        {
            return ToArray();
        }
    }
}
