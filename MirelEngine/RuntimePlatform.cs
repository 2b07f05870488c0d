namespace MirelEngine
{
    // The platform the player runs on; this player reports its device family.
    public enum RuntimePlatform
    {
        IPhonePlayer = 8,
    }
}
