using System.Threading;
using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // On the first level of a player run: opens the game's map pack by its full path as the map
    // state does, reads record "26" (map 26, 7 rows high) into the map with World.ParseMap as the
    // first map of the run and says what it derived:
    // "[map] 26 width <w> height <h> arrival <x> <y>" (or "[map] 26 missing").
    public class PlayerMapRecordBehaviour : MonoBehaviour
    {
        public const string PackPath = "Packs/Maps";
        bool m_Done;

        void Update()
        {
            if (m_Done)
                return;
            m_Done = true;
            ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            sbyte[] record = new AssetCache(PackPath).FindBytes("26");
            if (record == null)
            {
                Debug.Log("[map] 26 missing");
                return;
            }
            GameSettings.Player = new GameCharacter();
            World.mapId = -1;
            World.mapHeight = 7;
            new World().ParseMap(new DataStream(record), 26, true);
            Debug.Log("[map] 26 width " + World.mapWidth + " height " + World.mapHeight + " arrival " + GameSettings.Player.x + " " +
                      GameSettings.Player.y);
        }
    }
}
