namespace Game.Net
{
    // Stand-in of a second-level message handler: Install makes its shared instance the
    // dispatcher's; Handle logs the message it is handed. Its issue replaces it.
    public class DataRecordHandler : ISubHandler
    {
        static readonly DataRecordHandler shared = new DataRecordHandler();

        public static void Install()
        {
            StandInValues.Call("DataRecordHandler.Install");
            MessageDispatcher.GetInstance().SubHandler = shared;
        }

        public void Handle(NetMessage message)
        {
            StandInValues.Call("DataRecordHandler.Handle", (int)message.Command, message.GetReader().Available() + " bytes left");
        }
    }
}
