namespace Game.Net
{
    // The map request builders the dispatcher and the applier send, until the builders' own
    // class lands (it replaces this file): -11 and -70 of the login, -84 for a missing sprite
    // definition, -67 on entering the alternative map. Each really goes out.
    public class MapRequests : RequestBase
    {
        static MapRequests instance;

        public MapRequests(INetTransport transport)
            : base(transport)
        {
        }

        public static MapRequests GetInstance()
        {
            if (instance == null)
                instance = new MapRequests(NetTransport.GetInstance());
            return instance;
        }

        public void SendCmdM11()
        {
            Begin(-11);
            Send();
        }

        public void SendCmdM67(int value)
        {
            Begin(-67);
            message.GetWriter().WriteByte(value);
            Send();
        }

        public void SendCmdM70(int value)
        {
            Begin(-70);
            message.GetWriter().WriteInt(value);
            Send();
        }

        // The low 8 bits of the identifier.
        public void SendCmdM84(int value)
        {
            Begin(-84);
            message.GetWriter().WriteByte(value);
            Send();
        }
    }
}
