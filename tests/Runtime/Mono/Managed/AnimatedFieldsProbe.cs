using System;
using MirelEngine;

namespace MirelTests
{
    [Serializable]
    public class AnimatedInner
    {
        public float amount;
    }

    // Fields an Animation component's curves may drive, and some it may not; OnValidate counts
    // the after-loads that the sampling runs on the component after writing its fields.
    public class AnimatedFields : MonoBehaviour
    {
        public float speed;
        public bool flag;
        public Vector3 offset;
        public int count;
        public AnimatedInner inner;
        [NonSerialized] public int validations;

        void OnValidate() { validations++; }
    }

    // A second script with a field of the same name: curves tell scripts apart by their asset.
    public class AnimatedFieldsOther : MonoBehaviour
    {
        public float speed;
    }
}
