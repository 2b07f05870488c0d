using System;
using System.Collections;
using System.Collections.Generic;
using MirelEngine;

namespace MirelTests
{
    // A script component whose coroutines note what they do, for the coroutine tests.
    public class CoroutineProbe : MonoBehaviour
    {
        List<string> m_Log;

        void Note(string text)
        {
            if (m_Log == null)
                m_Log = new List<string>();
            m_Log.Add(text);
        }

        public string GetLog()
        {
            return m_Log == null ? "" : string.Join(",", m_Log.ToArray());
        }

        public void ClearLog()
        {
            m_Log = null;
        }

        public IEnumerator YieldNull(int times)
        {
            for (int i = 0; i < times; i++)
            {
                Note("step" + i);
                yield return null;
            }
            Note("done");
        }

        public IEnumerator NeverYields()
        {
            Note("ran");
            yield break;
        }

        public IEnumerator WaitSeconds(float seconds)
        {
            Note("wait");
            yield return new WaitForSeconds(seconds);
            Note("resumed");
        }

        // Starts a download, waits for it, then notes its state (disposed at once when asked to
        // show that a disposed download ends the coroutine).
        public IEnumerator WaitForDownload(string url, bool disposeFirst)
        {
            WWW www = new WWW(url);
            if (disposeFirst)
                www.Dispose();
            Note("start");
            yield return www;
            Note("done " + www.isDone + " error=" + (www.error == null ? "none" : "some") + " bytes=" + www.bytes.Length);
        }

        public IEnumerator WaitFixedThenEndOfFrame()
        {
            yield return new WaitForFixedUpdate();
            Note("fixed");
            yield return new WaitForEndOfFrame();
            Note("end of frame");
        }

        public IEnumerator Named(string name, int frames)
        {
            for (int i = 0; i < frames; i++)
            {
                Note(name + i);
                yield return null;
            }
            Note(name + " done");
        }

        public IEnumerator WaitFor(Coroutine other, string name)
        {
            Note(name + " waits");
            yield return other;
            Note(name + " resumed");
        }

        public IEnumerator WaitForOperation(AsyncOperation operation, string name)
        {
            Note(name + " waits");
            yield return operation;
            Note(name + " resumed");
        }

        public IEnumerator YieldOther(int frames)
        {
            yield return 42;
            Note("after int");
            yield return "text";
            Note("after string");
        }

        public IEnumerator Throws()
        {
            Note("before");
            yield return null;
            throw new InvalidOperationException("thrown by a coroutine");
        }

        // Allocates between steps, so that a collection has something to do.
        public IEnumerator Garbage(int frames)
        {
            for (int i = 0; i < frames; i++)
            {
                byte[] garbage = new byte[1024];
                garbage[0] = (byte)i;
                Note("g" + i);
                yield return null;
            }
            Note("g done");
        }

        public IEnumerator Forever()
        {
            while (true)
                yield return null;
        }
    }

    // Registry and invocation targets.
    public class RegistryProbe
    {
        public int calls;

        public void OnlyInBase() { calls++; }
        public void Shared() {}
        public static void StaticOnly() {}
        public static int StaticTimesTwo(int value) { return value * 2; }
        public int TimesTwo(int value) { calls++; return value * 2; }
        public bool IsPositive(int value) { return value > 0; }
        public bool ThrowsBool() { throw new InvalidOperationException("thrown by ThrowsBool"); }
        public void TakesProbe(RegistryProbe probe) {}
        public void Empty() {}
    }

    public class RegistryProbeDerived : RegistryProbe
    {
        public new void Shared() {}
    }
}
