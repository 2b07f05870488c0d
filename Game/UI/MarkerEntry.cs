using Game.Foundation;

namespace Game.UI
{
    // An object template entry of the game data cache (its object kinds): a marker draws
    // frameId (a frame-region index, or an icon id) at offsetX, offsetY from its position. The
    // duration is in milliseconds, -1 for none. No behaviour.
    public class MarkerEntry
    {
        public short id;
        public string name;
        public string text;
        public short frameId;
        public short value;
        public short offsetX;
        public short offsetY;
        public int duration;
        public short extra;
        public sbyte listed;
        // The cells the object covers (its footprint).
        public ObjectList slots = new ObjectList();
    }
}
