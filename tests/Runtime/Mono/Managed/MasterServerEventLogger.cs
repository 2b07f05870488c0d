using MirelEngine;

namespace MirelTests
{
    // A player level's script that logs the master-server events it hears, one line each:
    // "[master] event <value>", "[master] failed <value>", "[master] disconnected <value>".
    public class MasterServerEventLogger : MonoBehaviour
    {
        void OnMasterServerEvent(int value)
        {
            Debug.Log("[master] event " + value);
        }

        void OnFailedToConnectToMasterServer(int value)
        {
            Debug.Log("[master] failed " + value);
        }

        void OnDisconnectedFromMasterServer(int value)
        {
            Debug.Log("[master] disconnected " + value);
        }
    }
}
