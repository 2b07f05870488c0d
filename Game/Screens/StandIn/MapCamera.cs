using Game.UI;

namespace Game.Screens
{
    // Stand-in of the map camera: the position, target and limits the controller's zoom sets.
    // The screens issue replaces it (with the easing of Update).
    public class MapCamera
    {
        public static MapCamera Instance;

        public float x;
        public float y;
        public float targetX;
        public float targetY;
        public float maxX;
        public float maxY;
        public int motionX;
        public int motionY;
        public float driftX;
        public float driftY;
        // The map view's two zoom values (100.0 after a lost connection).
        public float zoomA = 100.0f;
        public float zoomB = 100.0f;

        public static MapCamera GetInstance()
        {
            StandInLog.Call("MapCamera.GetInstance");
            if (Instance == null)
                Instance = new MapCamera();
            return Instance;
        }

        // While set the view keeps inside the map's edges.
        public bool edgeClamp;
        // While set the view scrolls past the map's edges.
        public bool freeScroll;

        public void Update() { StandInLog.Call("MapCamera.Update"); }

        // Targets the view so that the map point is at the screen's centre.
        public void CenterOn(int px, int py)
        {
            StandInLog.Call("MapCamera.CenterOn " + px + " " + py);
            targetX = px - Game.Foundation.GameController.ScreenWidth / 2;
            targetY = py - Game.Foundation.GameController.FullHeight / 2;
        }

        public void FollowPlayer() { StandInLog.Call("MapCamera.FollowPlayer"); }
        public void Reset(World world) { StandInLog.Call("MapCamera.Reset"); }
        // The view reset for map number n after the map is derived.
        public void Reset(int n) { StandInLog.Call("MapCamera.Reset " + n); }
    }
}
