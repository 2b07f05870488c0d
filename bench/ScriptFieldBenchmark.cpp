// Reading the stored fields of 10,000 script components with ten fields each
// (MirelTests.TenFields: ints, floats, a string, a bool, a byte, a Vector3, a Color, a
// Quaternion) into their managed instances, against reading the same bytes into 10,000 native
// records of the same fields with the engine's read transfer, measured side by side in the same
// run. Prints ns per component and the ratio.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "bench/ManagedBenchmarkHost.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int kComponents = 10000;
const int kComponentsPerGameObject = 100;

// The native counterpart of TenFields, field for field in the same stream form.
struct TenFieldsRecord
{
    int32_t count;
    float speed;
    std::string title;
    bool active;
    Vector3f position;
    int32_t level;
    float scale;
    ColorRGBAf tint;
    uint8_t layer;
    Quaternionf rotation;

    DECLARE_SERIALIZE_NO_PPTR(TenFields)
};

template<class TransferFunction>
void TenFieldsRecord::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(count, "count");
    transfer.Transfer(speed, "speed");
    transfer.Transfer(title, "title");
    transfer.Transfer(active, "active");
    transfer.Align();
    transfer.Transfer(position, "position");
    transfer.Transfer(level, "level");
    transfer.Transfer(scale, "scale");
    transfer.Transfer(tint, "tint");
    transfer.Transfer(layer, "layer");
    transfer.Align();
    transfer.Transfer(rotation, "rotation");
}

struct FieldSetup
{
    std::unique_ptr<MonoManager> manager;
    MonoClass* klass = nullptr;
    std::vector<MonoBehaviour*> components;
    dynamic_array<uint8_t> bytes{kMemDynamicArray};   // every component's fields, one after another
    std::vector<size_t> starts;                       // where each component's fields begin
    std::vector<TenFieldsRecord> records;
};
FieldSetup g_Fields;

bool StartFields()
{
    if (!StartBenchmarkRuntime())
        return false;
    g_Fields.manager = StartBenchmarkEngine();
    if (!g_Fields.manager)
        return false;
    g_Fields.klass = FindTestScriptClass("TenFields");
    MonoScript* script = g_Fields.klass != nullptr ? MonoScript::CreateForClass(g_Fields.klass) : nullptr;
    if (script == nullptr)
        return false;

    GameObject* gameObject = nullptr;
    std::string error;
    MemoryCacheWriter cacher(g_Fields.bytes);
    BinaryWriteTransfer writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    for (int i = 0; i < kComponents; ++i)
    {
        if (i % kComponentsPerGameObject == 0)
            gameObject = &CreateGameObject("Fields", "Transform", nullptr);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponentChecked(*gameObject, ClassID(MonoBehaviour), script, &error));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            return false;
        g_Fields.components.push_back(behaviour);
        g_Fields.starts.push_back(writer.GetCachedWriter().GetPosition());
        TransferScriptFieldsWrite(writer, behaviour->GetInstance(), g_Fields.klass);
    }
    g_Fields.starts.push_back(writer.GetCachedWriter().GetPosition());
    writer.GetCachedWriter().CompleteWriting();
    g_Fields.records.resize(kComponents);
    return true;
}

// Each component's window of the shared bytes, read by one read transfer as a file's objects are.
template<class ReadOne>
void ReadEach(ReadOne&& readOne)
{
    MemoryCacheReader cacher(g_Fields.bytes);
    for (int i = 0; i < kComponents; ++i)
    {
        BinaryReadTransfer transfer(0);
        CacheWrapReader& reader = transfer.GetCachedReader();
        reader.InitRead(cacher, g_Fields.starts[i], g_Fields.starts[i + 1] - g_Fields.starts[i]);
        readOne(i, transfer);
        reader.EndRead();
    }
}

void BM_ScriptFieldsRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        ReadEach([](int i, BinaryReadTransfer& transfer) {
            TransferScriptFieldsRead(transfer, g_Fields.components[static_cast<size_t>(i)]->GetInstance(), g_Fields.klass);
        });
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_NativeRecordsRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        ReadEach([](int i, BinaryReadTransfer& transfer) { g_Fields.records[static_cast<size_t>(i)].Transfer(transfer); });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
}

BENCHMARK(BM_ScriptFieldsRead);
BENCHMARK(BM_NativeRecordsRead);

int main(int argc, char** argv)
{
    RatioReporter reporter;
    if (!StartAndRunBenchmarks(argc, argv, &StartFields, reporter))
        return 1;

    const double script = reporter.cpuTime["BM_ScriptFieldsRead"] / kComponents;
    const double native = reporter.cpuTime["BM_NativeRecordsRead"] / kComponents;
    if (script > 0 && native > 0)
    {
        std::printf("\n%d script components of ten fields, %zu bytes each:\n", kComponents, g_Fields.starts[1] - g_Fields.starts[0]);
        std::printf("  script fields into managed instances   %8.1f ns per component\n", script);
        std::printf("  same bytes into native records         %8.1f ns per component\n", native);
        std::printf("  ratio                                  %8.2fx\n", script / native);
    }
    benchmark::Shutdown();
    return 0;
}
