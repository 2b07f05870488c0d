using System;
using System.Collections.Generic;
using System.Text;
using MirelEngine;

namespace MirelTests
{
    // The application, logging, preference and download API called from compiled managed code,
    // as scripts call it. Methods that may raise return the exception (or null).
    public static class ApplicationProbe
    {
        static List<string> s_Logged = new List<string>();

        // The level-loading forms by number: 0 LoadLevel, 1 LoadLevelAsync, 2 LoadLevelAdditiveAsync,
        // 3 LoadLevelAdditive; by name when name is not null, else by index.
        public static AsyncOperation LoadLevelForm(int form, string name, int index)
        {
            switch (form)
            {
                case 0: return name != null ? Application.LoadLevel(name) : Application.LoadLevel(index);
                case 1: return name != null ? Application.LoadLevelAsync(name) : Application.LoadLevelAsync(index);
                case 2: return name != null ? Application.LoadLevelAdditiveAsync(name) : Application.LoadLevelAdditiveAsync(index);
                default: return name != null ? Application.LoadLevelAdditive(name) : Application.LoadLevelAdditive(index);
            }
        }

        public static void QuitThenCancel()
        {
            Application.Quit();
            Application.CancelQuit();
        }

        public static void Quit()
        {
            Application.Quit();
        }

        static void Record(string condition, string stackTrace, LogType type)
        {
            s_Logged.Add(condition + "|" + stackTrace + "|" + (int)type);
        }

        public static void RegisterRecorder(bool anyThread)
        {
            s_Logged.Clear();
            if (anyThread)
                Application.RegisterLogCallbackAnyThread(Record);
            else
                Application.RegisterLogCallback(Record);
        }

        public static void Unregister()
        {
            Application.RegisterLogCallback(null);
        }

        // What the callback received, one entry per line.
        public static string Recorded()
        {
            return string.Join("\n", s_Logged.ToArray());
        }

        // ExternalCall with a table of argument sets (each logs its call text).
        public static void ExternalCalls()
        {
            Application.ExternalCall("none");
            Application.ExternalCall("numbers", 1, (short)-2, 3u, (ushort)4, (byte)5);
            Application.ExternalCall("text", "say \"hi\"\\\nbye", '"', 'x', null);
            Application.ExternalCall("lists", new int[] { 1, 2, 3 }, new object[] { "a", new int[0] }, true);
            Application.ExternalEval("");
            Application.ExternalEval("f()");
            Application.ExternalEval("g();");
        }

        public static Exception LogWarning(string message)
        {
            try
            {
                Debug.LogWarning(message);
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static void LogError(string message)
        {
            Debug.LogError(message);
        }

        public static Exception SetPreference(string key, string value)
        {
            try
            {
                PlayerPrefs.SetString(key, value);
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static string GetPreference(string key)
        {
            return PlayerPrefs.GetString(key);
        }

        public static void WriteOneCharacter(char c)
        {
            new MirelLogWriter().Write(c);
        }

        public static AsyncOperation RequestAuthorization(int mode)
        {
            return Application.RequestUserAuthorization((UserAuthorization)mode);
        }

        // The parsed headers as "KEY=value" lines in key order.
        public static string ParsedHeaders(string headers)
        {
            Dictionary<string, string> table = WWW.ParseResponseHeaders(headers);
            List<string> keys = new List<string>(table.Keys);
            keys.Sort(StringComparer.Ordinal);
            StringBuilder text = new StringBuilder();
            foreach (string key in keys)
                text.Append(key).Append('=').Append(table[key]).Append('\n');
            return text.ToString();
        }

        public static Exception ParseNullHeaders()
        {
            try
            {
                WWW.ParseResponseHeaders(null);
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static Exception TextOf(WWW www, string[] text)
        {
            try
            {
                text[0] = www.text;
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }

        public static Exception HeadersOf(WWW www)
        {
            try
            {
                www.responseHeaders.GetHashCode();
                return null;
            }
            catch (Exception e)
            {
                return e;
            }
        }
    }
}
