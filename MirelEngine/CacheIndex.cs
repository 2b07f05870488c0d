namespace MirelEngine
{
    // A download cache as the engine describes it: its folder name, the bytes its items use and
    // when it expires (seconds since the epoch).
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }
}
