using System;
using Game.Net;
using MirelEngine;

namespace Game.Foundation
{
    // Records kept in the user preferences across runs: each under its key as upper-case
    // hexadecimal text, two digits a byte in byte order ("" for an empty record). Preferences are
    // used on the main thread only; another thread's save or load goes through the store's slot,
    // which the update hook pumps (Pump). Nothing is cached here.
    public static class LocalStore
    {
        // Slot states: idle, executing, then the request kinds.
        public const int Idle = RequestSlot.Idle;
        public const int Executing = RequestSlot.Executing;
        public const int KindSave = 2;
        public const int KindLoad = 3;
        // A requester polls every 5 ms, 500 times at most (2.5 s).
        const int PollCount = 500;

        // The slot; each request's arguments are an Arguments object.
        static readonly RequestSlot slot = new RequestSlot(KindSave, KindLoad, Run, Failed);

        sealed class Arguments
        {
            public string key;
            // The record to save.
            public sbyte[] data;
        }

        static readonly char[] HexDigits = "0123456789ABCDEF".ToCharArray();

        public static int SlotState
        {
            get { return slot.State; }
        }

        // On the main thread the preference is written at once (a key the preferences refuse
        // raises PreferencesException). From another thread: refused with an error line while
        // another request is pending; after 500 polls an error line, and the pump still saves.
        public static void Save(string key, sbyte[] data)
        {
            if (RequestSlot.OnMainThread())
            {
                PlayerPrefs.SetString(key, ToHex(data));
                return;
            }
            long ticket = Claim(KindSave, key, data);
            if (ticket == 0)
                return;
            object unused;
            int polled;
            if (!slot.Await(ticket, PollCount, RequestSlot.OnTimeout.LeavePosted, out unused, out polled))
                Debug.LogError("Saving the record " + key + " timed out; it is saved when the main thread gets to it");
        }

        // The record, or null when there is none, it is empty or its text is not hexadecimal
        // (an error line). From another thread: null with an error line while another request is
        // pending or after 500 polls.
        public static sbyte[] Load(string key)
        {
            if (RequestSlot.OnMainThread())
                return LoadHere(key);
            long ticket = Claim(KindLoad, key, null);
            if (ticket == 0)
                return null;
            object loaded;
            int polled;
            if (slot.Await(ticket, PollCount, RequestSlot.OnTimeout.LeavePosted, out loaded, out polled))
                return (sbyte[])loaded;
            Debug.LogError("Loading the record " + key + " timed out");
            return null;
        }

        public static void DeleteAll()
        {
            Debug.LogWarning("Deleting every stored record");
            PlayerPrefs.DeleteAll();
        }

        // Once per frame on the main thread: runs a posted save or load. A failing save is
        // logged, so the slot never stays executing.
        public static void Pump()
        {
            slot.Pump();
        }

        static object Run(int kind, object posted)
        {
            Arguments request = (Arguments)posted;
            if (kind == KindSave)
            {
                PlayerPrefs.SetString(request.key, ToHex(request.data));
                return null;
            }
            return LoadHere(request.key);
        }

        static object Failed(Exception failure, object posted)
        {
            DebugLog.LogException(failure);
            return null;
        }

        // Tests: the store's slot.
        internal static RequestSlot Slot
        {
            get { return slot; }
        }

        // Two upper-case digits a byte.
        static string ToHex(sbyte[] data)
        {
            if (data == null)
                return "";
            char[] text = new char[data.Length * 2];
            for (int i = 0; i < data.Length; i++)
            {
                text[2 * i] = HexDigits[(data[i] >> 4) & 0xF];
                text[2 * i + 1] = HexDigits[data[i] & 0xF];
            }
            return new string(text);
        }

        static sbyte[] LoadHere(string key)
        {
            byte[] bytes;
            try
            {
                bytes = FromHex(PlayerPrefs.GetString(key));
            }
            catch (Exception failure)
            {
                Debug.LogError("The stored record " + key + " cannot be read: " + failure.Message);
                return null;
            }
            if (bytes.Length == 0)
                return null;
            return ByteConvert.ToSignedBytes(bytes);
        }

        // Digits two at a time from the start; an odd length or a character that is not a
        // hexadecimal digit fails with FormatException.
        static byte[] FromHex(string text)
        {
            if (text.Length % 2 != 0)
                throw new FormatException("its text has an odd length, " + text.Length);
            byte[] bytes = new byte[text.Length / 2];
            for (int i = 0; i < bytes.Length; i++)
                bytes[i] = (byte)(Digit(text, 2 * i) << 4 | Digit(text, 2 * i + 1));
            return bytes;
        }

        static int Digit(string text, int at)
        {
            char c = text[at];
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            throw new FormatException("character " + at + " of its text, '" + c + "', is not a hexadecimal digit");
        }

        // Claims the slot at once: its ticket, or 0 with an error line naming both keys while
        // another request holds it.
        static long Claim(int kind, string key, sbyte[] data)
        {
            Arguments request = new Arguments();
            request.key = key;
            request.data = data;
            object pending;
            long ticket = slot.Claim(kind, request, 0, out pending);
            if (ticket == 0)
                Debug.LogError((kind == KindSave ? "Saving" : "Loading") + " the record " + key + " refused: the record " + PendingKey(pending) +
                               " is still pending");
            return ticket;
        }

        static string PendingKey(object pending)
        {
            Arguments request = pending as Arguments;
            return request != null ? request.key : "(none)";
        }
    }
}
