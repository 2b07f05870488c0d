using MirelEngine;

namespace MirelTests
{
    // The value-type workload of the benchmarks: per step one quaternion product, one rotation of
    // a point, a vector addition and a normalisation. The native twin does the same steps.
    public static class ValueTypeLoops
    {
        public static float RotateAndNormalize(int count)
        {
            Quaternion step = new Quaternion(0.0998334f, 0.0f, 0.0f, 0.9950042f);
            Quaternion rotation = Quaternion.identity;
            Vector3 point = new Vector3(1.0f, 2.0f, 3.0f);
            Vector3 offset = new Vector3(0.25f, -0.5f, 0.125f);
            for (int i = 0; i < count; ++i)
            {
                rotation = rotation * step;
                point = Vector3.Normalize(rotation * point + offset);
            }
            return point.x + point.y + point.z + rotation.w;
        }
    }
}
