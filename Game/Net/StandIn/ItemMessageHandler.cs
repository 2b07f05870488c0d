namespace Game.Net
{
    // Stand-in of a second-level message handler: Install makes its shared instance the
    // dispatcher's; Handle logs the message it is handed. Its issue replaces it.
    public class ItemMessageHandler : ISubHandler
    {
        static readonly ItemMessageHandler shared = new ItemMessageHandler();

        public static void Install()
        {
            StandInValues.Call("ItemMessageHandler.Install");
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        public void Handle(NetMessage message)
        {
            StandInValues.Call("ItemMessageHandler.Handle", (int)message.Command, message.GetReader().Available() + " bytes left");
        }
    }
}
