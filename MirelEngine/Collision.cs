namespace MirelEngine
{
    // What a collision message hands to scripts.
    public class Collision
    {
    }
}
