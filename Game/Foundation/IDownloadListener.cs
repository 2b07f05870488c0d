namespace Game.Foundation
{
    // Receives the text of a finished web download ("" when it failed), on the main thread.
    public interface IDownloadListener
    {
        void OnDownloadDone(string text);
    }
}
