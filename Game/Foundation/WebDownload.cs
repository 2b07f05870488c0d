using MirelEngine;

namespace Game.Foundation
{
    // One web download at a time through the engine's WWW; its text goes to the listener on the
    // main thread, from the update hook's poll.
    public static class WebDownload
    {
        static WWW pending;
        static IDownloadListener listener;

        // Replaces a download still running: its listener is never called.
        public static void Start(string url, IDownloadListener downloadListener)
        {
            if (pending != null)
            {
                Debug.LogError("Web download replaced before it finished");
                pending.Dispose();
            }
            Debug.LogWarning("Web download of " + url);
            pending = new WWW(url);
            listener = downloadListener;
        }

        // Once per frame: a finished download hands its text (an empty text on an error) to the
        // listener.
        public static void Poll()
        {
            if (pending == null || !pending.isDone)
                return;
            string text = "";
            string error = pending.error;
            if (error == null || error == "")
                text = pending.text;
            WWW done = pending;
            IDownloadListener to = listener;
            pending = null;
            listener = null;
            done.Dispose();
            if (to != null)
                to.OnDownloadDone(text);
        }

        // Whether a download is pending (tests).
        public static bool Pending
        {
            get { return pending != null; }
        }
    }
}
