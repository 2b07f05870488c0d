namespace Game.Net
{
    // The second-level handler of server messages that the current screen or area installs
    // (MessageDispatcher.SubHandler): it gets every message the dispatcher's own table does not
    // finish.
    public interface ISubHandler
    {
        void Handle(NetMessage message);
    }
}
