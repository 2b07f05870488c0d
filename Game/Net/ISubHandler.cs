using System;
using System.Threading;

namespace Game.Net
{
    // The second-level handler of server messages that the current screen or area installs
    // (MessageDispatcher.SubHandler): it gets every message the dispatcher's own table does not
    // finish.
    public interface ISubHandler
    {
        void Handle(NetMessage message);
    }

    // A second-level handler that reads each message inside one guard: a failure is logged and
    // the rest of that message dropped; what was applied before it stays.
    public abstract class GuardedSubHandler : ISubHandler
    {
        public void Handle(NetMessage message)
        {
            try
            {
                HandleMessage(message);
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception failure)
            {
                DebugLog.LogException(failure);
            }
        }

        protected abstract void HandleMessage(NetMessage message);
    }
}
