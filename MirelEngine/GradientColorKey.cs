namespace MirelEngine
{
    // A colour key of a gradient: the colour (its alpha unused) and its time from 0 to 1.
    public struct GradientColorKey
    {
        public Color color;
        public float time;

        public GradientColorKey(Color col, float time)
        {
            color = col;
            this.time = time;
        }
    }
}
