namespace MirelEngine
{
    // The load of an asset from an asset bundle: an engine operation like any other (the field
    // of AsyncOperation holds it).
    public sealed class AssetBundleRequest : AsyncOperation
    {
        public AssetBundleRequest()
        {
        }
    }
}
