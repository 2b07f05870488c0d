using System.Runtime.InteropServices;
using MirelEngine;

namespace MirelTests
{
    // An OnGUI script of a player level for replayed input: a button, a text field and a box that
    // moves with time, and a log line for everything it sees, all starting "[probe]": the time and
    // the player's tick count every frame, the touches while there are any, keys as
    // Input.anyKeyDown and as GUI key events, button presses and the field's text when it changes.
    // Rectangles are screen pixels from the top left.
    public class InputReplayBehaviour : MonoBehaviour
    {
        public static readonly Rect fieldRect = new Rect(20, 20, 200, 40);
        public static readonly Rect buttonRect = new Rect(20, 100, 200, 80);

        [DllImport("__Internal")]
        static extern int _playerTickCount();

        int m_Frame;
        string m_Text = "";

        void Update()
        {
            ++m_Frame;
            Debug.Log("[probe] frame " + m_Frame + " time " + Time.time.ToString("F6") + " ticks " + _playerTickCount());
            if (Input.anyKeyDown)
                Debug.Log("[probe] anyKeyDown");
            int count = Input.touchCount;
            if (count == 0)
                return;
            string line = "[probe] touches " + count + ":";
            for (int i = 0; i < count; ++i)
            {
                Touch touch = Input.GetTouch(i);
                line += " " + touch.fingerId + "@" + (int)(touch.position.x + 0.5f) + "," + (int)(touch.position.y + 0.5f) + "/" + touch.phase;
            }
            Debug.Log(line);
        }

        void OnGUI()
        {
            Event current = Event.current;
            if (current.type == EventType.KeyDown)
                Debug.Log("[probe] key event down " + current.keyCode);
            else if (current.type == EventType.KeyUp)
                Debug.Log("[probe] key event up " + current.keyCode);
            if (GUI.Button(buttonRect, "Tap"))
                Debug.Log("[probe] button pressed");
            string text = GUI.TextField(fieldRect, m_Text);
            if (text != m_Text)
                Debug.Log("[probe] text '" + text + "'");
            m_Text = text;
            GUI.Box(new Rect(20 + (Time.time * 120) % 400, 300, 60, 60), "");
            GUI.Label(new Rect(20, 400, 400, 40), "t=" + Time.time.ToString("F3") + " ms=" + _playerTickCount());
        }
    }
}
