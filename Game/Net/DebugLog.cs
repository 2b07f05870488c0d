using System;
using Game.Foundation;
using MirelEngine;

namespace Game.Net
{
    // The game's three logging operations. Message handlers and the controller's frame catch
    // every failure and hand it to LogException, then carry on.
    public static class DebugLog
    {
        // "<frame> | <value>", the controller's frame counter first.
        public static void LogValue(object value)
        {
            Debug.Log(GameController.FrameCounter + " | " + value);
        }

        // An error line: the failure's message, then its full text (type and stack).
        public static void LogException(Exception failure)
        {
            Debug.LogError(Describe(failure));
        }

        // The value as a log line, then the failure's error line.
        public static void LogWithException(Exception failure, object value)
        {
            Debug.Log(value);
            LogException(failure);
        }

        static string Describe(Exception failure)
        {
            if (failure == null)
                return "no failure given";
            return failure.Message + " :: " + failure;
        }
    }
}
