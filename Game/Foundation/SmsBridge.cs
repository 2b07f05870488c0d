using System;
using MirelEngine;

namespace Game.Foundation
{
    // Sends a text message through the SMS plug-in: picks the mode from the device, lets the
    // plug-in show its compose view, follows the device orientation while the view is up and
    // restores the landscape screen afterwards, one step per frame (Pump). Other threads post
    // one send at a time into the SMS slot, which the update hook pumps.
    public static class SmsBridge
    {
        public const int Idle = RequestSlot.Idle;
        public const int Executing = RequestSlot.Executing;
        public const int KindSend = 2;
        // A requester polls every 5 ms, 500 times at most (2.5 s), for a busy slot and again for
        // the result.
        public const int PollCount = 500;

        // The slot; each request's arguments are an Arguments object, its result the mode (boxed int).
        static readonly RequestSlot slot = new RequestSlot(KindSend, KindSend, (kind, posted) => {
            Arguments request = (Arguments)posted;
            return SendSmsNow(request.text, request.number);
        }, (e, posted) => {
            Debug.LogError("SMS to " + ((Arguments)posted).number + " failed: " + e.GetType().Name + ": " + e.Message);
            return -1;
        });

        sealed class Arguments
        {
            public string text;
            public string number;
        }

        // The screen restore: pending from a send until the compose view is removed.
        public static bool restorePending;
        public static bool waitingForSheet;
        public static int frameCount;

        public static int SlotState
        {
            get { return slot.State; }
        }

        // Tests: the SMS slot.
        internal static RequestSlot Slot
        {
            get { return slot; }
        }

        // The mode used (0 or 1), or -1 when the device sends no texts (nothing else happens).
        public static int SendSms(string text, string number)
        {
            if (RequestSlot.OnMainThread())
                return SendSmsNow(text, number);
            Arguments request = new Arguments();
            request.text = text;
            request.number = number;
            object pending;
            long ticket = slot.Claim(KindSend, request, PollCount, out pending);
            if (ticket == 0)
            {
                Arguments other = pending as Arguments;
                Debug.LogError("SMS to " + number + " refused: the SMS to " + (other != null ? other.number : "(none)") + " is still pending");
                return -1;
            }
            object mode;
            int polled;
            if (slot.Await(ticket, PollCount, RequestSlot.OnTimeout.Withdraw, out mode, out polled))
            {
                Debug.Log("SMS request done after " + polled * RequestSlot.PollMilliseconds + " ms");
                return (int)mode;
            }
            Debug.LogError("SMS request to " + number + " timed out");
            return -1;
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
            slot.Pump();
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
            slot.Reset();
            restorePending = false;
            waitingForSheet = false;
            frameCount = 0;
        }
    }
}
