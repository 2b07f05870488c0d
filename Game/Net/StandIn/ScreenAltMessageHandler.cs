namespace Game.Net
{
    // Stand-in of a second-level message handler: Install makes its shared instance the
    // dispatcher's; Handle logs the message it is handed. Its issue replaces it.
    public class ScreenAltMessageHandler : ISubHandler
    {
        static readonly ScreenAltMessageHandler shared = new ScreenAltMessageHandler();

        public static void Install()
        {
            StandInValues.Call("ScreenAltMessageHandler.Install");
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        public void Handle(NetMessage message)
        {
            StandInValues.Call("ScreenAltMessageHandler.Handle", (int)message.Command, message.GetReader().Available() + " bytes left");
        }
    }
}
