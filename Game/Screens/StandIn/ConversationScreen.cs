using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // Stand-in of the conversation screen: its entries as the map screen fills them, and what the
    // map screen hands it (each call one log line). The conversation screen's issue replaces it.
    public class ConversationScreen : ScreenBase
    {
        // Null until GetInstance.
        public static ConversationScreen Instance;

        // ConversationEntry items, in the order they came.
        public static ObjectList entries = new ObjectList();

        public static ConversationScreen GetInstance()
        {
            if (Instance == null)
                Instance = new ConversationScreen();
            return Instance;
        }

        // The first entry with that id, or null.
        public static ConversationEntry FindEntry(int id)
        {
            for (int i = 0; i < entries.Count(); i++)
            {
                ConversationEntry entry = (ConversationEntry)entries.Get(i);
                if (entry.id == id)
                    return entry;
            }
            return null;
        }

        // A new entry, shown as unread.
        public static void AddEntryUnread(ConversationEntry entry)
        {
            StandInValues.Call("ConversationScreen.AddEntryUnread", entry.id, entry.title);
            entries.Add(entry);
        }

        // A line of the running conversation that nobody sent (a character's speech).
        public static void AddSystemText(string text)
        {
            StandInValues.Call("ConversationScreen.AddSystemText", text);
        }
    }

    // One conversation: its id, title, text lines and the two option lists of its answers.
    public class ConversationEntry
    {
        public int id;
        public string title;
        public ObjectList lines = new ObjectList();
        public ObjectList firstOptions = new ObjectList();
        public ObjectList secondOptions = new ObjectList();
    }
}
