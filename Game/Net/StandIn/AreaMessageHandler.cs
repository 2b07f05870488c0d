namespace Game.Net
{
    // Stand-in of a second-level message handler: Install makes its shared instance the
    // dispatcher's; Handle logs the message it is handed. Its issue replaces it.
    public partial class AreaMessageHandler : ISubHandler
    {
        static readonly AreaMessageHandler shared = new AreaMessageHandler();

        public static void Install()
        {
            StandInValues.Call("AreaMessageHandler.Install");
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        public void Handle(NetMessage message)
        {
            StandInValues.Call("AreaMessageHandler.Handle", (int)message.Command, message.GetReader().Available() + " bytes left");
        }
    }
}
