using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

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

        // Bytes received / the length the server announced; 0 while it announced none.
        public extern float progress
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

        // The response headers by upper-case name (the status line under "STATUS"). Raises
        // MirelException while the download runs.
        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new MirelException("WWW is not finished downloading yet");
                return ParseResponseHeaders(responseHeadersString);
            }
        }

        // The body decoded with the charset the server named (UTF-8 when it named none or one
        // the class library does not know). Raises MirelException while the download runs.
        public string text
        {
            get
            {
                if (!isDone)
                    throw new MirelException("WWW is not ready downloading yet");
                Encoding encoding = ResponseTextEncoding();
                return encoding.GetString(bytes);
            }
        }

        internal Encoding ResponseTextEncoding()
        {
            string contentType;
            if (!responseHeaders.TryGetValue("CONTENT-TYPE", out contentType))
                return Encoding.UTF8;
            int charset = contentType.IndexOf("charset", StringComparison.OrdinalIgnoreCase);
            if (charset == -1)
                return Encoding.UTF8;
            int equals = contentType.IndexOf('=', charset);
            if (equals == -1)
                return Encoding.UTF8;
            string name = contentType.Substring(equals + 1).Trim().Trim('\'', '"').Trim();
            int semicolon = name.IndexOf(';');
            if (semicolon > -1)
                name = name.Substring(0, semicolon);
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (Exception)
            {
                Debug.Log("Unsupported encoding: '" + name + "', text is decoded as UTF-8");
                return Encoding.UTF8;
            }
        }

        // Header lines "Name: value" into a table by upper-case name; a later line of the same
        // name wins, a line without ": " is skipped. A first line that starts "HTTP" (the status
        // line) is kept whole under "STATUS".
        public static Dictionary<string, string> ParseResponseHeaders(string headers)
        {
            if (headers == null)
                throw new ArgumentException("The response headers are null");
            Dictionary<string, string> table = new Dictionary<string, string>();
            StringReader reader = new StringReader(headers);
            bool first = true;
            string line;
            while ((line = reader.ReadLine()) != null)
            {
                if (first)
                {
                    first = false;
                    if (line.StartsWith("HTTP", StringComparison.Ordinal))
                    {
                        table["STATUS"] = line;
                        continue;
                    }
                }
                int separator = line.IndexOf(": ");
                if (separator == -1)
                    continue;
                table[line.Substring(0, separator).ToUpper()] = line.Substring(separator + 2);
            }
            return table;
        }

        // postData: the body of a POST, null for a GET; headers: names at even indices, each
        // followed by its value.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] iHeaders);
    }
}
