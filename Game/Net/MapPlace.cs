using Game.Foundation;

namespace Game.Net
{
    // A named place of the maps (from GameDataCache.mapPlaces): its name and description, the
    // cells it covers (SlotEntry: X the column, Y the row, Value the map number), the request it
    // sends when chosen (-1 none), a link to open, and a text message's number and text.
    public class MapPlace
    {
        public string name;
        public string description;
        public ObjectList points = new ObjectList();
        public int requestId = -1;
        public string link;
        public string smsNumber;
        public string smsText;
    }
}
