using MirelEngine;

namespace MirelTests
{
    // A player level's script for scripted fingers: one log line per frame, starting "[touch]",
    // with the frame number, Input.touchCount, each reported touch's finger ID and phase, and the
    // state of mouse buttons 0 and 1 as the emulated mouse holds them (held, went down, went up).
    public class TouchMouseProbeBehaviour : MonoBehaviour
    {
        int m_Frame;

        static string Button(int button)
        {
            return (Input.GetMouseButton(button) ? "H" : "-") + (Input.GetMouseButtonDown(button) ? "D" : "-") +
                   (Input.GetMouseButtonUp(button) ? "U" : "-");
        }

        void Update()
        {
            ++m_Frame;
            int count = Input.touchCount;
            string line = "[touch] " + m_Frame + " count " + count + " phases";
            for (int i = 0; i < count; ++i)
            {
                Touch touch = Input.GetTouch(i);
                line += " " + touch.fingerId + ":" + (int)touch.phase;
            }
            line += " mouse0 " + Button(0) + " mouse1 " + Button(1);
            Debug.Log(line);
        }
    }
}
