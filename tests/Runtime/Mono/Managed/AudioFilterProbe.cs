using System;
using MirelEngine;

namespace MirelTests
{
    // A script audio filter: counts its calls, keeps the last block's length and channels and
    // the first input sample, writes `output` into every sample (or throws when `fail` is set).
    public class AudioFilterProbe : MonoBehaviour
    {
        public static int calls;
        public static int lastLength;
        public static int lastChannels;
        public static float firstInput;
        public static float output = 0.25f;
        public static bool fail;

        public static void Reset()
        {
            calls = 0;
            lastLength = 0;
            lastChannels = 0;
            firstInput = 0.0f;
            output = 0.25f;
            fail = false;
        }

        public static int GetCalls() { return calls; }
        public static int GetLastLength() { return lastLength; }
        public static int GetLastChannels() { return lastChannels; }
        public static float GetFirstInput() { return firstInput; }
        public static void SetFail(bool value) { fail = value; }

        void OnAudioFilterRead(float[] data, int channels)
        {
            calls++;
            lastLength = data.Length;
            lastChannels = channels;
            firstInput = data.Length > 0 ? data[0] : 0.0f;
            if (fail)
                throw new InvalidOperationException("filter fault");
            for (int i = 0; i < data.Length; i++)
                data[i] = output;
        }
    }

    // Clip readers for the kit-thread tests: each call writes 1, 2, 3, ... (calls[0] counts the
    // calls, calls[1] holds the last array's length); with calls[2] set the reader throws.
    public static class AudioReaderProbe
    {
        public static AudioClip CreateStreamed(string name, int frames, int channels, int[] calls)
        {
            return AudioClip.Create(name, frames, channels, 8000, false, true,
                delegate(float[] data)
                {
                    calls[0]++;
                    calls[1] = data.Length;
                    if (calls[2] != 0)
                        throw new InvalidOperationException("reader fault");
                    for (int i = 0; i < data.Length; i++)
                        data[i] = i + 1;
                });
        }
    }
}
