namespace Game.Net
{
    // The item requests the applier sends (51 and 60 on entering state 10), until the builders'
    // own class lands (it replaces this file). Each really goes out.
    public class ItemRequests : RequestBase
    {
        static ItemRequests instance;

        public ItemRequests(INetTransport transport)
            : base(transport)
        {
        }

        public static ItemRequests GetInstance()
        {
            if (instance == null)
                instance = new ItemRequests(NetTransport.GetInstance());
            return instance;
        }

        public void SendCmd51()
        {
            Begin(51);
            Send();
        }

        public void SendCmd60()
        {
            Begin(60);
            Send();
        }
    }
}
