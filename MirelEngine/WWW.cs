using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A script's handle on one web download. The engine runs the request in the background;
    // this object holds one reference to it until Dispose or finalisation.
    public sealed class WWW : IDisposable
    {
#pragma warning disable 0169, 0649
        // The engine's download, set by InitWWW and cleared by DestroyWWW.
        IntPtr m_Ptr;
#pragma warning restore 0169, 0649

        // Starts a GET of url.
        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        // Stops the download when it still runs and lets it go.
        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);

        // The download finished (with or without an error).
        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The error text, null when there is none.
        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The downloaded bytes once done; an empty array before.
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The response headers, one "name: value" line each.
        public extern string responseHeadersString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // postData: the body of a POST, null for a GET; headers: names at even indices, each
        // followed by its value.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] iHeaders);
    }
}
