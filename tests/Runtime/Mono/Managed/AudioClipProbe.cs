using MirelEngine;

namespace MirelTests
{
    // Clips made with sample callbacks, as scripts make them.
    public static class AudioClipProbe
    {
        // AudioClip.Create with a reader that writes 1, 2, 3, ... (calls[0] counts its calls) and
        // a set-position callback (calls[1] counts, calls[2] the last position).
        public static AudioClip CreateWithCallbacks(string name, int frames, int channels, bool stream, int[] calls)
        {
            return AudioClip.Create(name, frames, channels, 8000, false, stream,
                delegate(float[] data)
                {
                    calls[0]++;
                    for (int i = 0; i < data.Length; i++)
                        data[i] = i + 1;
                },
                delegate(int position)
                {
                    calls[1]++;
                    calls[2] = position;
                });
        }
    }
}
