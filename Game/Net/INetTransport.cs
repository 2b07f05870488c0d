namespace Game.Net
{
    // What the request builders and the game call on the transport.
    public interface INetTransport
    {
        // A connection is being opened or is open.
        bool IsConnected();
        void SetListener(NetListener listener);
        void Connect(string host, int port);
        // Queues the message; it goes out once the connection has its key.
        void Send(NetMessage message);
        // Ends the connection without telling the listener and drops what was received.
        void Disconnect();
    }
}
