// Instance-ID lookup: the engine's map (Object::FindByInstanceID over InstanceIDMap) against
// std::unordered_map holding the same keys, for 1,000,000 live objects. Two ID sets: the
// run-time counter's sequential IDs and random even IDs. Each is looked up in ID order, in a
// shuffled order (independent lookups: throughput) and as a dependent chain (each ID picked
// with the previous result: latency). Prints nanoseconds per lookup, best of several passes.
// Then the goal, side by side in alternating rounds (bench/SideBySide.h): FindByInstanceID
// against a hand-written open-addressing table of the same keys (one array of (ID, pointer)
// pairs, a power of two at most half full as the engine's map is, the same integer hash, linear
// probing), shuffled and dependent; goal: at most 1.5x.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "bench/SideBySide.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
    constexpr int kObjectCount = 1000000;
    constexpr int kPasses = 7;

    volatile uintptr_t g_Sink;

    template<class Lookup>
    double BestNanosecondsPerLookup(const std::vector<int32_t>& order, Lookup lookup)
    {
        double best = 1e30;
        for (int pass = 0; pass < kPasses; ++pass)
        {
            uintptr_t sink = 0;
            const auto start = std::chrono::steady_clock::now();
            for (int32_t id : order)
                sink += reinterpret_cast<uintptr_t>(lookup(id));
            const auto end = std::chrono::steady_clock::now();
            g_Sink = sink;
            best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count() / order.size());
        }
        return best;
    }

    // The next index depends on the found pointer, so lookups cannot overlap. Both maps pay the
    // same extra read of the (cache-resident) ID array.
    template<class Lookup>
    double BestNanosecondsPerDependentLookup(const std::vector<int32_t>& ids, Lookup lookup)
    {
        double best = 1e30;
        const size_t count = ids.size();
        for (int pass = 0; pass < kPasses; ++pass)
        {
            uintptr_t sink = 0;
            size_t index = 12345;
            const auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < count; ++i)
            {
                const uintptr_t found = reinterpret_cast<uintptr_t>(lookup(ids[index]));
                sink += found;
                index = (index * 2654435761u + (found >> 4)) % count;
            }
            const auto end = std::chrono::steady_clock::now();
            g_Sink = sink;
            best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count() / count);
        }
        return best;
    }

    // The floor: open addressing written out, nothing but the probe loop.
    class PlainOpenTable
    {
    public:
        explicit PlainOpenTable(const std::vector<Object*>& objects)
        {
            size_t capacity = 1;
            while (capacity < objects.size() * 2)
                capacity *= 2;
            m_Mask = capacity - 1;
            m_Slots.assign(capacity, Slot {InstanceIDMap::kEmptyKey, nullptr});
            for (Object* object : objects)
            {
                size_t i = InstanceIDHash()(object->GetInstanceID()) & m_Mask;
                while (m_Slots[i].key != InstanceIDMap::kEmptyKey)
                    i = (i + 1) & m_Mask;
                m_Slots[i] = Slot {object->GetInstanceID(), object};
            }
        }

        Object* Find(int32_t id) const
        {
            for (size_t i = InstanceIDHash()(id) & m_Mask;; i = (i + 1) & m_Mask)
            {
                const Slot& slot = m_Slots[i];
                if (slot.key == id)
                    return slot.object;
                if (slot.key == InstanceIDMap::kEmptyKey)
                    return nullptr;
            }
        }

    private:
        struct Slot
        {
            int32_t key;
            Object* object;
        };
        std::vector<Slot> m_Slots;
        size_t m_Mask = 0;
    };

    // One pass of lookups in the given order, in the thread's CPU nanoseconds per lookup.
    template<class Lookup>
    double NanosecondsPerLookup(const std::vector<int32_t>& order, Lookup lookup)
    {
        uintptr_t sink = 0;
        const double start = SideBySide::ThreadCPUNanoseconds();
        for (int32_t id : order)
            sink += reinterpret_cast<uintptr_t>(lookup(id));
        const double end = SideBySide::ThreadCPUNanoseconds();
        g_Sink = sink;
        return (end - start) / static_cast<double>(order.size());
    }

    template<class Lookup>
    double NanosecondsPerDependentLookup(const std::vector<int32_t>& ids, Lookup lookup)
    {
        uintptr_t sink = 0;
        size_t index = 12345;
        const size_t count = ids.size();
        const double start = SideBySide::ThreadCPUNanoseconds();
        for (size_t i = 0; i < count; ++i)
        {
            const uintptr_t found = reinterpret_cast<uintptr_t>(lookup(ids[index]));
            sink += found;
            index = (index * 2654435761u + (found >> 4)) % count;
        }
        const double end = SideBySide::ThreadCPUNanoseconds();
        g_Sink = sink;
        return (end - start) / static_cast<double>(count);
    }

    constexpr int kGoalRounds = 21;

    void Print(const char* idSet, const char* order, double engine, double map, double standard)
    {
        std::printf("%-15s %-10s  FindByInstanceID %6.2f ns  InstanceIDMap::Find %6.2f ns  std::unordered_map %6.2f ns  speed-up %.2fx\n",
                    idSet, order, engine, map, standard, standard / engine);
    }

    void Measure(const char* idSet, const std::vector<Object*>& objects)
    {
        std::vector<int32_t> ids;
        ids.reserve(objects.size());
        std::unordered_map<int32_t, Object*> baseline;
        baseline.reserve(objects.size());
        for (Object* object : objects)
        {
            ids.push_back(object->GetInstanceID());
            baseline.emplace(object->GetInstanceID(), object);
        }
        // Every lookup must find its object in both maps.
        for (int32_t id : ids)
            if (Object::FindByInstanceID(id) != baseline.at(id))
            {
                std::printf("lookup mismatch for %d\n", id);
                std::exit(1);
            }

        std::vector<int32_t> inOrder = ids;
        std::sort(inOrder.begin(), inOrder.end());
        std::vector<int32_t> shuffled = ids;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

        const InstanceIDMap& map = *Object::GetInstanceIDMap();
        auto engine = [](int32_t id) { return Object::FindByInstanceID(id); };
        auto direct = [&map](int32_t id) { return map.Find(id); };
        auto standard = [&baseline](int32_t id) {
            auto found = baseline.find(id);
            return found != baseline.end() ? found->second : nullptr;
        };
        Print(idSet, "in order", BestNanosecondsPerLookup(inOrder, engine), BestNanosecondsPerLookup(inOrder, direct),
              BestNanosecondsPerLookup(inOrder, standard));
        Print(idSet, "shuffled", BestNanosecondsPerLookup(shuffled, engine), BestNanosecondsPerLookup(shuffled, direct),
              BestNanosecondsPerLookup(shuffled, standard));
        Print(idSet, "dependent", BestNanosecondsPerDependentLookup(shuffled, engine), BestNanosecondsPerDependentLookup(shuffled, direct),
              BestNanosecondsPerDependentLookup(shuffled, standard));

        const PlainOpenTable table(objects);
        for (int32_t id : ids)
            if (table.Find(id) != Object::FindByInstanceID(id))
            {
                std::printf("open-addressing floor mismatch for %d\n", id);
                std::exit(1);
            }
        auto floor = [&table](int32_t id) { return table.Find(id); };
        const std::string shuffledWhat = std::string("instance-ID lookup, ") + idSet + ", shuffled";
        SideBySide::Print(shuffledWhat.c_str(),
                          SideBySide::Measure(kGoalRounds, [&] { return NanosecondsPerLookup(shuffled, engine); },
                                              [&] { return NanosecondsPerLookup(shuffled, floor); }),
                          SideBySide::Goal::kAtMost, 1.5, "FindByInstanceID", "open addressing written out", "ns CPU");
        const std::string dependentWhat = std::string("instance-ID lookup, ") + idSet + ", dependent";
        SideBySide::Print(dependentWhat.c_str(),
                          SideBySide::Measure(kGoalRounds, [&] { return NanosecondsPerDependentLookup(shuffled, engine); },
                                              [&] { return NanosecondsPerDependentLookup(shuffled, floor); }),
                          SideBySide::Goal::kAtMost, 1.5, "FindByInstanceID", "open addressing written out", "ns CPU");
    }
}

int main()
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();

    std::printf("instance-ID lookup, %d live objects, best of %d passes\n", kObjectCount, kPasses);

    // Run-time objects: the counter's sequential IDs -10002, -10004, ...
    std::vector<Object*> objects;
    objects.reserve(kObjectCount);
    for (int i = 0; i < kObjectCount; ++i)
        objects.push_back(CreateObjectOfClass(ClassID(EditorExtension), 0, kMemBaseObject, kCreateObjectDefault));
    Measure("sequential IDs", objects);
    for (Object* object : objects)
        DeleteObjectImmediate(object);
    objects.clear();

    // Objects with random distinct even IDs.
    std::mt19937 random(42);
    std::uniform_int_distribution<int32_t> distribution(1, 0x3fffffff);
    std::vector<int32_t> randomIDs;
    randomIDs.reserve(kObjectCount * 2);
    while (static_cast<int>(randomIDs.size()) < kObjectCount * 2)
        randomIDs.push_back(distribution(random) * 2);
    std::sort(randomIDs.begin(), randomIDs.end());
    randomIDs.erase(std::unique(randomIDs.begin(), randomIDs.end()), randomIDs.end());
    std::shuffle(randomIDs.begin(), randomIDs.end(), random);
    randomIDs.resize(kObjectCount);
    for (int32_t id : randomIDs)
        objects.push_back(CreateObjectOfClass(ClassID(EditorExtension), id, kMemBaseObject, kCreateObjectDefault));
    Measure("random IDs", objects);
    for (Object* object : objects)
        DeleteObjectImmediate(object);
    return 0;
}
