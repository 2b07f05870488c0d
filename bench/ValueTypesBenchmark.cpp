// The engine module's value types in compiled managed code against the same steps on the engine's
// native math, side by side in one run: per step one quaternion product, one rotation of a point,
// a vector addition and a normalisation (MirelTests.ValueTypeLoops.RotateAndNormalize), kSteps
// steps per call. Prints ns per step and the managed/native ratio.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "bench/ManagedBenchmarkHost.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
const int kSteps = 10000;

std::unique_ptr<MonoManager> g_Manager;
MonoMethod* g_RotateAndNormalize = nullptr;

// The managed rotation of a point, written out (the engine's math has no such helper).
Vector3f Rotate(const Quaternionf& q, const Vector3f& p)
{
    const float x2 = q.x * 2.0F, y2 = q.y * 2.0F, z2 = q.z * 2.0F;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0F - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                    (xy + wz) * p.x + (1.0F - (xx + zz)) * p.y + (yz - wx) * p.z,
                    (xz - wy) * p.x + (yz + wx) * p.y + (1.0F - (xx + yy)) * p.z);
}

// The managed normalisation: zero at length 1e-05 or less.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float m = Magnitude(v);
    return m > 1e-05F ? v / m : Vector3f::zero;
}

float NativeRotateAndNormalize(int count)
{
    const Quaternionf step(0.0998334F, 0.0F, 0.0F, 0.9950042F);
    Quaternionf rotation = Quaternionf::identity;
    Vector3f point(1.0F, 2.0F, 3.0F);
    const Vector3f offset(0.25F, -0.5F, 0.125F);
    for (int i = 0; i < count; ++i)
    {
        rotation = rotation * step;
        point = NormalizeOrZero(Rotate(rotation, point) + offset);
    }
    return point.x + point.y + point.z + rotation.w;
}

bool Start()
{
    if (!StartBenchmarkRuntime())
        return false;
    g_Manager = StartBenchmarkEngine();
    MonoClass* loops = g_Manager ? FindTestScriptClass("ValueTypeLoops") : nullptr;
    g_RotateAndNormalize = loops != nullptr ? mono_class_get_method_from_name(loops, "RotateAndNormalize", 1) : nullptr;
    return g_RotateAndNormalize != nullptr;
}

void BM_NativeValueTypes(benchmark::State& state)
{
    for (auto _ : state)
    {
        int count = kSteps;
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(NativeRotateAndNormalize(count));
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_ManagedValueTypes(benchmark::State& state)
{
    int count = kSteps;
    void* arguments[] = {&count};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(g_RotateAndNormalize, nullptr, arguments, &exception));
        if (exception != nullptr)
            state.SkipWithError("the managed loop raised");
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
}

BENCHMARK(BM_NativeValueTypes);
BENCHMARK(BM_ManagedValueTypes);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!StartAndRunBenchmarks(argc, argv, &Start, reporter))
        return 1;

    const double native = reporter.cpuTime["BM_NativeValueTypes"] / kSteps;
    const double managed = reporter.cpuTime["BM_ManagedValueTypes"] / kSteps;
    std::printf("\nnative value types:  %.2f ns per step\n", native);
    std::printf("managed value types: %.2f ns per step, %.2fx the native steps\n", managed, native > 0.0 ? managed / native : 0.0);
    return 0;
}
