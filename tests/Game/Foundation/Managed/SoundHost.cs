using Game.Foundation;

namespace GameTests
{
    // The game's behaviour for the sound tests: a level holds it on the audio object
    // (SoundPlayer.AudioObjectName) with an audio source, and SoundProbe.Setup makes it the
    // game's ScriptHost.Instance.
    public class SoundHost : ScriptHost
    {
    }
}
