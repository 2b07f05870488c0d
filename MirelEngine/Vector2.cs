namespace MirelEngine
{
    // Crosses into the engine as a record of floats in field order.
    public struct Vector2
    {
        public float x, y;

        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }
    }
}
