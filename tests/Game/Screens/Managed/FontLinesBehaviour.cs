using MirelEngine;

namespace GameTests
{
    // On a test level: paints UiFontProbe's lines of the font kinds on every repaint.
    public class FontLinesBehaviour : MonoBehaviour
    {
        void OnGUI()
        {
            if (Event.current.type == EventType.Repaint)
                UiFontProbe.Paint();
        }
    }
}
