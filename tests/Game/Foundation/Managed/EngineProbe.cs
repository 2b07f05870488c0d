using System.Runtime.InteropServices;
using MirelEngine;

namespace GameTests
{
    // What the probes read of the engine beyond the script API (tests/Game/GameTestNatives.h).
    public static class EngineProbe
    {
        [DllImport("__Internal")]
        static extern int _testAudioSourceOneShots(int instanceID);

        // The one-shots the audio source records as sounding (until Stop).
        public static int OneShots(AudioSource source)
        {
            return _testAudioSourceOneShots(source.GetInstanceID());
        }
    }
}
