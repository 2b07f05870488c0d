using System.Collections.Generic;
using Game.Foundation;

namespace GameTests
{
    // GameSettings' initial table and its link opener; WebDownload with a recording listener.
    public static class SettingsProbe
    {
        // "field=value" for each field of the initial table, after a settings object was made.
        public static string[] Initial()
        {
            GameSettings.ResetFields();
            new GameSettings();
            List<string> lines = new List<string>();
            lines.Add("GameMode=" + GameSettings.GameMode);
            lines.Add("FixedHost=" + GameSettings.FixedHost);
            lines.Add("FixedPort=" + GameSettings.FixedPort);
            lines.Add("UseFixedServer=" + GameSettings.UseFixedServer);
            lines.Add("StoredOption1=" + GameSettings.StoredOption1);
            lines.Add("StoredOption3=" + GameSettings.StoredOption3);
            lines.Add("channels=" + GameSettings.ServerHosts.Length + "/" + GameSettings.ServerPorts.Length + "/" + GameSettings.ServerTexts.Length);
            lines.Add("groups=" + GameSettings.ServerHosts[0].Length + "/" + GameSettings.ServerPorts[0].Length + "/" + GameSettings.ServerTexts[0].Length);
            lines.Add("servers=" + GameSettings.ServerHosts[0][0].Length + "/" + GameSettings.ServerPorts[0][0].Length);
            lines.Add("server=" + GameSettings.ServerHosts[0][0][0] + ":" + GameSettings.ServerPorts[0][0][0]);
            lines.Add("serverTexts=" + GameSettings.ServerTexts[0][0].Length);
            lines.Add("fixedTexts=" + GameSettings.FixedTexts.Length + "/" + GameSettings.FixedTextPairs.Length + "/" +
                      GameSettings.FixedTextPairs[0].Length + "/" + GameSettings.FixedTextPairs[1].Length);
            lines.Add("ProviderId=" + GameSettings.ProviderId);
            lines.Add("Agent=" + GameSettings.Agent);
            lines.Add("DeviceVariant=" + GameSettings.DeviceVariant);
            lines.Add("PendingTargetId=" + GameSettings.PendingTargetId);
            lines.Add("objects=" + (GameSettings.Instance != null) + "/" + (GameSettings.Player != null) + "/" + (GameSettings.LayoutBox != null));
            return lines.ToArray();
        }

        public static void OpenUrl(string url)
        {
            GameSettings.OpenUrl(url);
        }

        class Recorder : IDownloadListener
        {
            public List<string> texts = new List<string>();
            public void OnDownloadDone(string text) { texts.Add(text); }
        }

        static Recorder first, second;

        // Starts a download of url for a new listener (the first or the second).
        public static void Start(string url, bool toSecond)
        {
            Recorder recorder = new Recorder();
            if (toSecond)
                second = recorder;
            else
            {
                first = recorder;
                second = null;
            }
            WebDownload.Start(url, recorder);
        }

        // One poll: whether a download is still pending afterwards.
        public static bool Poll()
        {
            WebDownload.Poll();
            return WebDownload.Pending;
        }

        // What each listener received, the first's then the second's, "|" between the texts.
        public static string[] Received()
        {
            return new string[] { first != null ? string.Join("|", first.texts.ToArray()) : "-",
                                  second != null ? string.Join("|", second.texts.ToArray()) : "-",
                                  first != null ? first.texts.Count.ToString() : "0" };
        }
    }
}
