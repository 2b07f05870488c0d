using System;
using System.Collections;
using MirelEngine;

namespace MirelTests
{
    // Downloads the URL in MIREL_TEST_WWW_URL with WWW in a coroutine that waits for it, logging
    // each new progress value (in thousandths) and, once done, the size and the error.
    public class WWWDownloadBehaviour : MonoBehaviour
    {
        WWW m_Download;
        int m_LastProgress = -1;

        IEnumerator Start()
        {
            m_Download = new WWW(Environment.GetEnvironmentVariable("MIREL_TEST_WWW_URL"));
            yield return m_Download;
            LogProgress();
            string error = m_Download.error;
            Debug.Log("[www] done " + m_Download.bytes.Length + " bytes, error " + (error == null ? "none" : error));
            m_Download.Dispose();
            m_Download = null;
        }

        void Update()
        {
            if (m_Download != null)
                LogProgress();
        }

        void LogProgress()
        {
            int progress = (int)Math.Round(m_Download.progress * 1000.0f);
            if (progress == m_LastProgress)
                return;
            m_LastProgress = progress;
            Debug.Log("[www] progress " + progress);
        }
    }
}
