using Game.Foundation;

namespace Game.UI
{
    // Stand-in of the shared scroll bar: its range, its per-frame update and its paint, each
    // logged with its values. The UI issue replaces it.
    public class ScrollBar
    {
        // Null until GetInstance.
        public static ScrollBar Instance;

        public static ScrollBar GetInstance()
        {
            if (Instance == null)
                Instance = new ScrollBar();
            return Instance;
        }

        public void SetRange(int visible, int total, int position)
        {
            StandInLog.Call("ScrollBar.SetRange " + visible + " " + total + " " + position);
        }

        public void Update(int shown, int target, int velocity)
        {
            StandInLog.Call("ScrollBar.Update " + shown + " " + target + " " + velocity);
        }

        public void Paint(DrawSurface surface, int x, int y)
        {
            StandInLog.Call("ScrollBar.Paint " + x + " " + y);
        }
    }
}
