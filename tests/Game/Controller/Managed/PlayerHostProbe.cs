namespace GameTests
{
    // The host probe of the player test: a notice arrives after the 20th update.
    public class PlayerHostProbe : HostProbe
    {
        protected override int NoticeAtUpdate { get { return 20; } }
    }
}
