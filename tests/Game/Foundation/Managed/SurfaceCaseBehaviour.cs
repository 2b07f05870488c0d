using MirelEngine;

namespace GameTests
{
    // On a test level: paints the selected drawing case (SurfaceCases) on every repaint.
    public class SurfaceCaseBehaviour : MonoBehaviour
    {
        void OnGUI()
        {
            if (Event.current.type == EventType.Repaint)
                SurfaceCases.Paint();
        }
    }
}
