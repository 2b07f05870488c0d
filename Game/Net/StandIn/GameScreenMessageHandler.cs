namespace Game.Net
{
    // Stand-in of a second-level message handler: Install makes its shared instance the
    // dispatcher's; Handle logs the message it is handed. Its issue replaces it.
    public class GameScreenMessageHandler : ISubHandler
    {
        static readonly GameScreenMessageHandler shared = new GameScreenMessageHandler();

        public static void Install()
        {
            StandInValues.Call("GameScreenMessageHandler.Install");
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        public void Handle(NetMessage message)
        {
            StandInValues.Call("GameScreenMessageHandler.Handle", (int)message.Command, message.GetReader().Available() + " bytes left");
        }
    }
}
