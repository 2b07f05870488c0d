namespace Game.Net
{
    // What the transport tells the game. Every call arrives on the main thread: the transport
    // queues messages and connection outcomes alike and hands out one item per frame
    // (NetTransport.ProcessQueuedMessage).
    public interface NetListener
    {
        void OnMessage(NetMessage message);
        // Opening the connection failed, timed out, or no usable key came.
        void OnConnectFailed();
        // An open connection ended without the game asking for it.
        void OnConnectionLost();
        // The connection is open and the key request has been sent.
        void OnConnected();
    }
}
