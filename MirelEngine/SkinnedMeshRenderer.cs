using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Draws a mesh deformed by the transforms of its bones.
    public class SkinnedMeshRenderer : Component
    {
        // One element per bone; a bone that no longer exists reads as null. Setting null clears
        // the bones.
        public extern Transform[] bones
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Transform rootBone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Bones per vertex: 0 the quality settings' choice, else 1, 2 or 4.
        public extern int quality
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Whether the bounds follow the bones even while the renderer is not seen.
        public extern bool updateWhenOffscreen
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The box the renderer is culled by, in its own space.
        public Bounds localBounds
        {
            get
            {
                Bounds result = new Bounds();
                INTERNAL_get_localBounds(out result);
                return result;
            }
            set { INTERNAL_set_localBounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localBounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localBounds(ref Bounds value);

        // Kept for older scripts: always true, and setting it does nothing.
        public bool constantFlag
        {
            get { return true; }
            set { }
        }

        // Writes the current pose into the mesh.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BakeMesh(Mesh mesh);
    }
}
