using MirelEngine;

namespace MirelTests
{
    // Asks the system to open two URLs at its start: an https address full of shell characters,
    // which must reach the desktop's opener as one argument, and a file address, which must not.
    public class UrlOpenerBehaviour : MonoBehaviour
    {
        public const string WebAddress = "https://example.invalid/a b?q=\"x\";$(touch /tmp/mirel-url-test)&y='1'";

        void Start()
        {
            Application.OpenURL(WebAddress);
            Application.OpenURL("file:///etc/passwd");
            Debug.Log("[url] asked");
        }
    }
}
