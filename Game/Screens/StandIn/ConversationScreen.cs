using Game.Net;

namespace Game.Screens
{
    // Stand-in of the conversation screen: what the map screen hands it, each call one log line.
    // The conversation screen's issue replaces it.
    public class ConversationScreen
    {
        // A line of the running conversation that nobody sent (a character's speech).
        public static void AddSystemText(string text)
        {
            StandInValues.Call("ConversationScreen.AddSystemText", text);
        }
    }
}
