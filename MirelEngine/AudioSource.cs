using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // A component that plays audio clips at its game object's place.
    public sealed class AudioSource : AudioBehaviour
    {
        // 0 to 1; larger or smaller values are clamped.
        public extern float volume
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Stops the clip and every one-shot play.
        public void Stop()
        {
            INTERNAL_CALL_Stop(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Stop(AudioSource self);

        // Plays the clip once on a channel of its own at the volume times volumeScale; a null or
        // destroyed clip plays nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayOneShot(AudioClip clip, float volumeScale);

        public void PlayOneShot(AudioClip clip)
        {
            PlayOneShot(clip, 1.0f);
        }
    }
}
