using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // The creation of an asset bundle: an engine operation (the field of AsyncOperation holds
    // it) that records the instance ID of the bundle it made.
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        public AssetBundleCreateRequest()
        {
        }

        // The object behind the instance ID the engine operation holds; null while it holds
        // none or when that object is gone. Raises for a request without an engine operation.
        public extern Object assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
