using Game.Screens;

namespace Game.Net
{
    // The list request the applier sends (50, the map entry request), until the builders' own
    // class lands (it replaces this file). It really goes out.
    public class ListRequests : RequestBase
    {
        static ListRequests instance;

        public ListRequests(INetTransport transport)
            : base(transport)
        {
        }

        public static ListRequests GetInstance()
        {
            if (instance == null)
                instance = new ListRequests(NetTransport.GetInstance());
            return instance;
        }

        public void SendCmd50(int a, int b)
        {
            Begin(50);
            WriteByte(a);
            WriteByte(b);
            WriteShort(World.savedX);
            WriteShort(World.savedY);
            Send();
        }
    }
}
