using System;
using System.Threading;
using MirelEngine;

namespace Game.Foundation
{
    // Sends a text message through the SMS plug-in: picks the mode from the device, lets the
    // plug-in show its compose view, follows the device orientation while the view is up and
    // restores the landscape screen afterwards, one step per frame (Pump). Other threads post
    // one send at a time into the SMS slot, which the update hook pumps.
    public static class SmsBridge
    {
        public const int Idle = 0;
        public const int Executing = 1;
        public const int KindSend = 2;
        // A requester polls every 5 ms, 500 times at most (2.5 s), for a busy slot and again for
        // the result.
        public const int PollCount = 500;
        const int PollMilliseconds = 5;

        // The slot, guarded by slotLock.
        static readonly object slotLock = new object();
        static int slotState;
        static string slotText;
        static string slotNumber;
        static int slotResult = -1;

        // The screen restore: pending from a send until the compose view is removed.
        public static bool restorePending;
        public static bool waitingForSheet;
        public static int frameCount;

        public static int SlotState
        {
            get { lock (slotLock) return slotState; }
        }

        // The mode used (0 or 1), or -1 when the device sends no texts (nothing else happens).
        public static int SendSms(string text, string number)
        {
            if (Thread.CurrentThread.Name == ScriptHost.MainThreadName)
                return SendSmsNow(text, number);
            lock (slotLock)
            {
                bool idle = slotState == Idle;
                for (int poll = 0; poll < PollCount && !idle; poll++)
                {
                    Monitor.Exit(slotLock);
                    try
                    {
                        Thread.Sleep(PollMilliseconds);
                    }
                    finally
                    {
                        Monitor.Enter(slotLock);
                    }
                    idle = slotState == Idle;
                }
                if (!idle)
                {
                    Debug.LogError("SMS to " + number + " refused: the SMS to " + slotNumber + " is still pending");
                    return -1;
                }
                slotText = text;
                slotNumber = number;
                slotResult = -1;
                slotState = KindSend;
            }
            for (int poll = 1; poll <= PollCount; poll++)
            {
                Thread.Sleep(PollMilliseconds);
                lock (slotLock)
                {
                    if (slotState == Idle)
                    {
                        Debug.Log("SMS request done after " + poll * PollMilliseconds + " ms");
                        return slotResult;
                    }
                }
            }
            lock (slotLock)
            {
                Debug.LogError("SMS request to " + number + " timed out");
                slotState = Idle;
                return slotResult;
            }
        }

        // On the main thread.
        public static int SendSmsNow(string text, string number)
        {
            int mode = iOSPlugins.DetectDevice();
            if (mode == -1)
                return -1;
            restorePending = true;
            waitingForSheet = true;
            iOSPlugins.SendSms(number, text, mode);
            Screen.orientation = 5;
            return mode;
        }

        // Once per frame on the main thread: the screen restore step, then a posted send.
        public static void Pump()
        {
            if (restorePending)
                RestoreScreen();
            string text, number;
            lock (slotLock)
            {
                if (slotState != KindSend)
                    return;
                slotState = Executing;
                text = slotText;
                number = slotNumber;
            }
            int result = -1;
            try
            {
                result = SendSmsNow(text, number);
            }
            catch (Exception e)
            {
                Debug.LogError("SMS to " + number + " failed: " + e.GetType().Name + ": " + e.Message);
            }
            lock (slotLock)
            {
                slotResult = result;
                slotState = Idle;
            }
        }

        // While waiting for the sheet the screen follows the device (the sheet comes on the
        // sixth frame); once the plug-in reports the sheet finished, five landscape frames, then
        // the compose view goes.
        public static void RestoreScreen()
        {
            if (waitingForSheet)
            {
                if (iOSPlugins.CheckRotation() == 1)
                    Screen.orientation = 3;
                else if (iOSPlugins.CheckRotation() == -1)
                    Screen.orientation = 1;
                else if (iOSPlugins.CheckRotation() == 0)
                    Screen.orientation = 5;
                else if (iOSPlugins.CheckRotation() == 2)
                    Screen.orientation = 4;
                else if (iOSPlugins.CheckRotation() == 3)
                    Screen.orientation = 2;
                if (frameCount > 4)
                {
                    iOSPlugins.Send();
                    waitingForSheet = false;
                    frameCount = 0;
                }
                else
                    frameCount += 1;
            }
            if (iOSPlugins.Unpause() != 1)
                return;
            Screen.orientation = 3;
            if (frameCount > 4)
            {
                restorePending = false;
                iOSPlugins.Back();
                frameCount = 0;
            }
            else
                frameCount += 1;
        }

        // Tests: no send pending, no restore.
        internal static void Reset()
        {
            lock (slotLock)
            {
                slotState = Idle;
                slotResult = -1;
            }
            restorePending = false;
            waitingForSheet = false;
            frameCount = 0;
        }
    }
}
