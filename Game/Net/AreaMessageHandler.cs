namespace Game.Net
{
    // The area message handler's value, stored by the painters' SelectAreaText; the handler
    // itself comes with the dispatcher.
    public partial class AreaMessageHandler
    {
        public static int Value;
    }
}
