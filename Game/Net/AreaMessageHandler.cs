namespace Game.Net
{
    // The area message handler's value, stored by the painters' SelectAreaText; the handler
    // itself is still a stand-in (StandIn/AreaMessageHandler.cs) until the areas' issue.
    public partial class AreaMessageHandler
    {
        public static int Value;
    }
}
