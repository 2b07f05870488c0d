// ResourceManager: registration, the serialized form, path ranges and dependency preloading.
// BuiltinResourceManager: the table's rows, registration against a real persistent manager and
// the lookup rules, with TestAsset objects standing in for the asset classes.
#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using TransferTest::StreamBuilder;

namespace
{
    // TestAsset must be registered before the class registry is initialised, whichever test of
    // this binary runs first.
    class ResourceTestEnvironment : public ::testing::Environment
    {
    public:
        // GoogleTest runs an environment's SetUp before the first test. It also takes ownership of
        // the object passed to AddGlobalTestEnvironment, so nothing here deletes it.
        void SetUp() override { InitializeSerializeTests(); }
    };
    ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ResourceTestEnvironment);

    // Makes a manager that is not yet in the manager slot; a test that needs it there calls
    // SetGameManager itself. The caller has to delete it.
    ResourceManager* NewResourceManager()
    {
        return static_cast<ResourceManager*>(CreateObjectOfClass(ClassID(ResourceManager), 0, kMemBaseObject, kCreateObjectDefault));
    }

    typedef std::vector<std::pair<std::string, int32_t>> Paths;   // (path, instance ID)
    // Holds plain instance IDs in place of object references, so that expected values can be
    // written as literals, compared with == and printed when a test fails.
    struct Record
    {
        int32_t object;
        std::vector<int32_t> dependencies;
    };
    typedef std::vector<Record> Records;

    // Walks the container in its own order, so comparing two results checks the order of entries
    // with equal paths as well as their contents.
    Paths PathsOf(const ResourceManager& manager)
    {
        Paths paths;
        for (const auto& [path, object] : manager.GetContainer())
            paths.emplace_back(path, object.GetInstanceID());
        return paths;
    }
    // Copies the records and their dependency lists in stored order. No sorting happens here,
    // because several tests check whether the manager sorted them.
    Records RecordsOf(const ResourceManager& manager)
    {
        Records records;
        for (const ResourceManager_Dependency& record : manager.GetDependentAssets())
        {
            records.push_back(Record { record.m_Object.GetInstanceID(), {} });
            for (const PPtr<Object>& dependency : record.m_Dependencies)
                records.back().dependencies.push_back(dependency.GetInstanceID());
        }
        return records;
    }
    // This operator and PrintTo have to be in the same namespace as Record: comparing two vectors
    // and printing a failed check both find them through the argument type.
    bool operator==(const Record& a, const Record& b) { return a.object == b.object && a.dependencies == b.dependencies; }
    void PrintTo(const Record& record, std::ostream* out)
    {
        *out << record.object << " -> [";
        for (int32_t id : record.dependencies)
            *out << " " << id;
        *out << " ]";
    }

    // Adds to whatever the manager already holds and keeps the records in the order given.
    // ReadReplacesTheTablesAndSortsTheRecords uses this to put stale entries in before a read.
    void Fill(ResourceManager& manager, const Paths& paths, const Records& records)
    {
        for (const auto& [path, id] : paths)
        {
            PPtr<Object> object;
            object.SetInstanceID(id);
            // The container accepts several objects under one path, so emplace adds an entry even
            // if the path is already present.
            manager.GetContainer().emplace(path, object);
        }
        for (const Record& record : records)
        {
            ResourceManager_Dependency dependency;
            dependency.m_Object.SetInstanceID(record.object);
            for (int32_t id : record.dependencies)
            {
                dependency.m_Dependencies.emplace_back();
                dependency.m_Dependencies.back().SetInstanceID(id);
            }
            manager.GetDependentAssets().push_back(dependency);
        }
    }

    // The manager's stream without file-local references: a reference is (instance ID, 0).
    StreamBuilder ManagerStream(const Paths& paths, const Records& records)
    {
        // Writes a count and then the entries for the container, followed by a count and the
        // records. A reference takes two 32-bit values, so a record with two dependencies is 8
        // bytes for the object, 4 for the count and 16 for the list.
        StreamBuilder stream;
        stream.I32(static_cast<int32_t>(paths.size()));
        for (const auto& [path, id] : paths)
            stream.Str(path).I32(id).I32(0);
        stream.I32(static_cast<int32_t>(records.size()));
        for (const Record& record : records)
        {
            stream.I32(record.object).I32(0).I32(static_cast<int32_t>(record.dependencies.size()));
            for (int32_t id : record.dependencies)
                stream.I32(id).I32(0);
        }
        return stream;
    }

    // Reads directly from memory with no call to AfterLoad, so the replacing and sorting that the
    // tests expect have to happen within the read.
    void ReadManager(ResourceManager& manager, const StreamBuilder& stream)
    {
        ReadObjectFromVector(manager, TransferTest::ToArray(stream.Get()), 0);
    }

    class ResourceManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { manager = NewResourceManager(); }
        // The slot test deletes the manager itself and then clears the pointer, so that the freed
        // object is not deleted a second time here.
        void TearDown() override { DeleteObjectWithLabel(manager); }

        ResourceManager* manager = nullptr;
    };
}

TEST_F(ResourceManagerTest, IsTheGlobalManagerOfSlot14)
{
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetClassID(), 147);
    EXPECT_EQ(manager->GetClassName(), "ResourceManager");
    EXPECT_STREQ(manager->GetName(), "ResourceManager");
    EXPECT_TRUE(manager->IsDerivedFrom(ClassID(GlobalGameManager)));
    EXPECT_TRUE(manager->HasNoObjectReferences());
    EXPECT_EQ(GetGameManagerTable().classIDs[kResourceManagerSlot], 147);

    SetGameManager(kResourceManagerSlot, manager);
    EXPECT_EQ(&GetResourceManager(), manager);
    // A second manager that was never placed in the slot is created and deleted. The slot must
    // still point to the first one, so deletion may clear it only if the deleted object is the one
    // registered.
    ResourceManager* other = NewResourceManager();
    DeleteObjectWithLabel(other);
    EXPECT_EQ(FindGameManager(kResourceManagerSlot), manager);
    DeleteObjectWithLabel(manager);
    // Cleared because TearDown would otherwise delete the same object again.
    manager = nullptr;
    EXPECT_EQ(FindGameManager(kResourceManagerSlot), nullptr);
}

TEST_F(ResourceManagerTest, SerializedLayout)
{
    // Two objects under one path, inserted around a third path; records in no particular order.
    Fill(*manager, {{"textures/b", 2002}, {"sounds/a", 2004}, {"textures/b", 2006}},
         {{2010, {2012, 2014}}, {2008, {}}});

    // Writing must leave the record order alone: 2010 still comes before 2008 in the bytes,
    // although reading the same bytes back sorts them.
    dynamic_array<uint8_t> data;
    WriteObjectToVector(*manager, data, 0);
    // The map in stored order (by path, equal paths as inserted); the records as stored.
    const StreamBuilder expected = ManagerStream({{"sounds/a", 2004}, {"textures/b", 2002}, {"textures/b", 2006}},
                                                 {{2010, {2012, 2014}}, {2008, {}}});
    EXPECT_TRUE(TransferTest::SameBytes(expected.Get(), TransferTest::ToBytes(data)));

    ResourceManager* loaded = NewResourceManager();
    ReadObjectFromVector(*loaded, data, 0);
    EXPECT_EQ(PathsOf(*loaded), PathsOf(*manager));
    // The records are now ordered by object ID, while the dependencies inside a record keep their
    // order, since the walk follows them in list order.
    EXPECT_EQ(RecordsOf(*loaded), (Records {{2008, {}}, {2010, {2012, 2014}}}));
    DeleteObjectWithLabel(loaded);
}

TEST_F(ResourceManagerTest, ReadReplacesTheTablesAndSortsTheRecords)
{
    // The object IDs are out of order, and so are some dependency lists: 4002 lists 4008 before
    // 4004. Only the records may be rearranged by the read.
    const Records stored = {{4006, {4002}}, {4002, {4008, 4004}}, {4010, {}}, {4004, {4006, 4010}}};
    struct Case
    {
        const char* name;
        Records records;
    };
    Records reversed(stored.rbegin(), stored.rend());
    Records sorted = stored;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Record& a, const Record& b) { return a.object < b.object; });
    // The case without records shows that an empty list in the stream empties the table too,
    // instead of leaving record 9000 in place.
    const Case cases[] = {{"as stored", stored}, {"reversed", reversed}, {"already sorted", sorted}, {"none", {}}};

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Left over from an earlier state: both tables are replaced.
        Fill(*manager, {{"old", 8000}}, {{9000, {9002}}});
        // The two entries share the path "a", so this also checks that equal paths keep their
        // stream order.
        ReadManager(*manager, ManagerStream({{"a", 4002}, {"a", 4004}}, c.records));

        Records expected = c.records;
        // Recomputes the expected order for each case from its own input. As the object IDs are
        // all different, there is just one correct order.
        std::stable_sort(expected.begin(), expected.end(), [](const Record& a, const Record& b) { return a.object < b.object; });
        EXPECT_EQ(RecordsOf(*manager), expected);
        EXPECT_EQ(PathsOf(*manager), (Paths {{"a", 4002}, {"a", 4004}}));
    }
}

TEST_F(ResourceManagerTest, TypeTree)
{
    TypeTree tree;
    GenerateTypeTree(*manager, tree, 0);
    std::string dump;
    // A lambda cannot name itself, so it receives itself as the first argument and passes that on
    // for the children. Depth becomes leading spaces, which makes the whole tree comparable as one
    // string.
    const auto print = [&dump](const auto& self, const TypeTree& node, int depth) -> void {
        dump += std::string(static_cast<size_t>(depth), ' ') + node.m_Name.c_str() + " " + node.m_Type.c_str() + " " +
                std::to_string(node.m_ByteSize) + (node.m_IsArray ? " array" : "") + "\n";
        for (const TypeTree& child : node.m_Children)
            self(self, child, depth + 1);
    };
    print(print, tree, 0);

    // A size of -1 marks nodes whose length depends on the data, and a reference is 8 because it
    // holds two 4-byte values. Changes to a name, a type or the nesting alter what this layout
    // describes to readers of the data.
    EXPECT_EQ(dump,
              "Base ResourceManager -1\n"
              " m_Container map -1\n"
              "  Array Array -1 array\n"
              "   size SInt32 4\n"
              "   data pair -1\n"
              "    first string -1\n"
              "     Array Array -1 array\n"
              "      size SInt32 4\n"
              "      data char 1\n"
              "    second PPtr<Object> 8\n"
              "     m_FileID SInt32 4\n"
              "     m_PathID SInt32 4\n"
              " m_DependentAssets vector -1\n"
              "  Array Array -1 array\n"
              "   size SInt32 4\n"
              "   data ResourceManager_Dependency -1\n"
              "    m_Object PPtr<Object> 8\n"
              "     m_FileID SInt32 4\n"
              "     m_PathID SInt32 4\n"
              "    m_Dependencies vector -1\n"
              "     Array Array -1 array\n"
              "      size SInt32 4\n"
              "      data PPtr<Object> 8\n"
              "       m_FileID SInt32 4\n"
              "       m_PathID SInt32 4\n");
    // The path string is aligned after its characters.
    const TypeTree* characters = FindTypeTreeNodeByPath(tree, "m_Container.Array.data.first.Array");
    // The dump leaves out the meta flags, so the alignment of the path string needs a check of its
    // own on the character array node.
    ASSERT_NE(characters, nullptr);
    EXPECT_NE(characters->m_MetaFlag & kTransferMetaAlignBytes, 0u);
}

namespace
{
    // Records every reference it is shown and moves it by 1.
    class RecordingFunctor : public GenerateIDFunctor
    {
    public:
        // The returned ID replaces the reference, so both the order of the visits and the writing
        // back of the result can be checked. The IDs in the test are even, so a moved one is odd
        // and cannot be mistaken for another original.
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            visits.push_back(instanceID);
            return instanceID + 1;
        }
        std::vector<int32_t> visits;
    };
}

TEST_F(ResourceManagerTest, RemapVisitsEveryReference)
{
    // "b" is inserted before "a", but the container stores "a" first, so the visits begin with
    // 2004 and not with 2002.
    Fill(*manager, {{"b", 2002}, {"a", 2004}, {"b", 2006}}, {{2008, {2010, 2012}}, {2014, {}}, {2016, {2018}}});
    RecordingFunctor functor;
    RemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    manager->TransferRemapPPtr(transfer);

    // The container comes first, then the records, each with its object before its dependencies. A
    // reference visited twice would appear here a second time.
    EXPECT_EQ(functor.visits, (std::vector<int32_t> {2004, 2002, 2006, 2008, 2010, 2012, 2014, 2016, 2018}));
    // Each ID has moved by exactly 1, which shows that the functor's result was stored back in
    // both tables.
    EXPECT_EQ(PathsOf(*manager), (Paths {{"a", 2005}, {"b", 2003}, {"b", 2007}}));
    EXPECT_EQ(RecordsOf(*manager), (Records {{2009, {2011, 2013}}, {2015, {}}, {2017, {2019}}}));
}

TEST_F(ResourceManagerTest, PathRangesMatchExactlyInInsertionOrder)
{
    // The entries are near misses of one another: a capital letter, a trailing space, an empty
    // path and a name with a two-byte UTF-8 character. "textures/a" is inserted three times with
    // other entries in between.
    const Paths inserted = {{"textures/a", 102}, {"textures/b", 104}, {"textures/a", 106}, {"Textures/a", 108},
                            {"textures/a ", 110}, {"textures/a", 112}, {"", 114}, {"textures/\xc3\xa9", 116}};
    Fill(*manager, inserted, {});

    // "textures" is a prefix of several paths but not a path itself, and "textures/c" does not
    // exist, so both must give an empty range. "textures/a" must give 102, 106 and 112.
    const char* const queries[] = {"textures/a", "textures/b", "Textures/a", "textures/a ", "textures", "", "textures/\xc3\xa9",
                                   "textures/c"};
    for (const char* query : queries)
    {
        SCOPED_TRACE(query);
        // Oracle: the inserted pairs with exactly this path, in insertion order.
        std::vector<int32_t> expected;
        // A plain scan over the input takes the place of the sorted lookup, so the expected result
        // does not depend on how the container orders its keys.
        for (const auto& [path, id] : inserted)
            if (path == query)
                expected.push_back(id);

        std::vector<int32_t> actual;
        // The range is a pair of iterators into the container, with the second one past the last
        // match; the two are equal if the path is unknown.
        const ResourceManager::PathRange range = manager->GetPathRange(query);
        for (auto it = range.first; it != range.second; ++it)
        {
            EXPECT_EQ(it->first, query);
            actual.push_back(it->second.GetInstanceID());
        }
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(ResourceManagerTest, PreloadingWalksDependenciesDepthFirst)
{
    // X is not put into the store below, which makes it the one reference that cannot be loaded.
    // The values ascend, so the records are in sorted order when listed from A onwards.
    enum : int32_t { A = 4002, B = 4004, C = 4006, D = 4008, E = 4010, X = 4012 };
    struct Case
    {
        const char* name;
        Records records;
        int32_t root;
        // An object that already exists is not loaded again, but its record still has to be
        // followed, because its own dependencies may be missing.
        std::vector<int32_t> inMemory;   // objects that exist before the walk
        // Includes loads that fail: X is asked for even though no object comes of it.
        std::vector<int32_t> loads;      // the loads the walk asks for, in order
    };
    // With A needing B and C, B needing D and C needing E, the walk finishes the branch of B
    // before it turns to C and asks for B, D, C, E. If B and C share D, then D and its dependency
    // E are handled under B and skipped under C. In a cycle the root is loaded when it is reached
    // as a dependency, but it is not expanded again.
    const Case cases[] = {
        {"chain", {{A, {B}}, {B, {C}}, {C, {}}}, A, {}, {B, C}},
        {"depth first, list order", {{A, {B, C}}, {B, {D}}, {C, {E}}}, A, {}, {B, D, C, E}},
        {"shared dependency expanded once", {{A, {B, C}}, {B, {D}}, {C, {D}}, {D, {E}}}, A, {}, {B, D, E, C}},
        {"cycle", {{A, {B}}, {B, {A}}}, A, {}, {B, A}},
        {"self reference", {{A, {A, B}}}, A, {}, {A, B}},
        {"unloadable skipped, its record followed", {{A, {X, B}}, {X, {C}}}, A, {}, {X, C, B}},
        {"in memory: not loaded, still expanded", {{A, {B}}, {B, {C}}}, A, {B}, {C}},
        {"null reference", {{A, {0, B}}}, A, {}, {B}},
        {"root without a record", {{B, {C}}}, A, {}, {}},
        {"root in the middle", {{A, {B}}, {B, {C}}, {C, {D}}}, B, {}, {C, D}},
    };

    for (const Case& c : cases)
    {
        // Records read in any order give the same walk.
        for (bool reverse : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (reverse ? ", records reversed" : ""));
            // The reversed copy goes through the same read, which sorts it, so the lookup of a
            // record by object works for both orders.
            const Records records = reverse ? Records(c.records.rbegin(), c.records.rend()) : c.records;
            ReadManager(*manager, ManagerStream({}, records));

            FakePersistentManager store;
            // X is left out on purpose.
            for (int32_t id : {A, B, C, D, E})
                store.stored[id] = kTestAssetClassID;
            // These objects are created by the test before the walk, so they must not appear among
            // the loads.
            std::vector<Object*> present;
            for (int32_t id : c.inMemory)
                present.push_back(NewFakeObjectWithID(kTestAssetClassID, id));

            manager->PreloadDependencies(c.root);
            // Compares the full sequence, so a repeated load, a missing one or a different order
            // fails.
            EXPECT_EQ(store.mainThreadReads, c.loads);
            // A requested object must exist afterwards, except X, for which the walk has to carry
            // on without a result.
            for (int32_t id : c.loads)
                EXPECT_EQ(Object::FindByInstanceID(id) != nullptr, id != X) << id;

            // Removes the objects made for this pass, because the next pass creates objects with
            // the same IDs again.
            for (Object* object : present)
                DeleteObjectWithLabel(object);
        }
    }
}

TEST_F(ResourceManagerTest, LongChainsDoNotNest)
{
    // Each asset depends on the next: the walk goes as deep as the chain is long.
    constexpr int32_t kLength = 50000;
    // The IDs go up in steps of 2 from 10000, so the object at position i is 10000 + 2 * i and
    // depends on the one 2 higher.
    constexpr int32_t kFirst = 10000;
    Records records;
    for (int32_t i = 0; i < kLength; ++i)
        records.push_back(Record {kFirst + 2 * i, {kFirst + 2 * (i + 1)}});
    // A walk that called itself for each dependency would need a call frame for each of the 50000
    // links and could exhaust the stack. The test passes only if the pending work is kept
    // elsewhere.
    ReadManager(*manager, ManagerStream({}, records));

    FakePersistentManager store;
    // The loop includes kLength, since the last record points to one more object, 110000, which
    // has no record of its own.
    for (int32_t i = 0; i <= kLength; ++i)
        store.stored[kFirst + 2 * i] = kTestAssetClassID;
    manager->PreloadDependencies(kFirst);
    // There are 50001 objects but 50000 loads, because the root is not loaded. The first load is
    // 10002 and the last is 110000.
    ASSERT_EQ(store.mainThreadReads.size(), static_cast<size_t>(kLength));
    EXPECT_EQ(store.mainThreadReads.front(), kFirst + 2);
    EXPECT_EQ(store.mainThreadReads.back(), kFirst + 2 * kLength);
}

namespace
{
    // Serialized files with TestAssets under a real persistent manager.
    class ResourceFileTest : public ::testing::Test, public PersistentManagerFixture
    {
    protected:
        // TestAssets with the given (path ID, value), and whatever else the description holds.
        std::string WriteAssets(const std::string& name, const std::vector<std::pair<int32_t, int32_t>>& assets,
                                DataBuilder::SerializedFileDescription description = {})
        {
            std::map<int32_t, TestAsset*> sources;
            for (const auto& [pathID, value] : assets)
            {
                // The assets have to stay alive until the file is written, because the description
                // refers to them and does not hold their data.
                sources[pathID] = NewTestAsset(value);
                description.objects.push_back(DataBuilder::ObjectDescription { .pathID = pathID, .object = sources[pathID] });
            }
            // The description passed in may already contain objects, so the combined list is put
            // in path ID order before it is written.
            std::sort(description.objects.begin(), description.objects.end(),
                      [](const auto& a, const auto& b) { return a.pathID < b.pathID; });
            const std::string path = folder.Write(name, DataBuilder::WriteSerializedFile(description));
            // With the sources gone, an asset found later in the test must have been read from the
            // file.
            DeleteAllTestAssets();
            return path;
        }

        // The manager here is the persistent manager from PersistentManagerFixture, not a
        // ResourceManager. It maps a file and a path ID to the instance ID used in this run.
        int32_t IDOf(const std::string& path, int32_t pathID) { return manager->GetInstanceIDFromPathAndFileID(path, pathID); }
    };
}

TEST_F(ResourceFileTest, ReadFromAFileThenPreloaded)
{
    // The assets (path ID 2 to 5) and the manager (path ID 1) in one file. The records are
    // written dependent-first, so the instance IDs handed out while reading arrive unsorted.
    std::vector<TestAsset*> assets;
    // The values 20 to 50 go to path IDs 2 to 5 in the same order, so a loaded value tells which
    // object of the file it came from.
    for (int32_t value : {20, 30, 40, 50})
        assets.push_back(NewTestAsset(value));
    ResourceManager* source = NewResourceManager();
    // The container names the objects with path IDs 2 and 5. The first record says that 3 needs 4
    // and the second that 2 needs 3, so the chain that starts at 2 is stored back to front.
    Fill(*source, {{"assets/hero", assets[0]->GetInstanceID()}, {"assets/hero", assets[3]->GetInstanceID()}},
         {{assets[1]->GetInstanceID(), {assets[2]->GetInstanceID()}}, {assets[0]->GetInstanceID(), {assets[1]->GetInstanceID()}}});
    DataBuilder::SerializedFileDescription description;
    description.objects.push_back(DataBuilder::ObjectDescription { .pathID = 1, .object = source });
    for (int32_t i = 0; i < 4; ++i)
        description.objects.push_back(DataBuilder::ObjectDescription { .pathID = i + 2, .object = assets[static_cast<size_t>(i)] });
    const std::string path = folder.Write("mainData", DataBuilder::WriteSerializedFile(description));
    // The originals must be gone before the file is read, or the checks for what is in memory
    // would find them.
    DeleteObjectWithLabel(source);
    DeleteAllTestAssets();

    LogCapture capture;
    // Loads the manager through its instance ID in the same way as any other object, so references
    // are translated from path IDs to instance IDs during the read.
    Object* object = InstanceIDToObject(IDOf(path, 1));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetClassID(), ClassID(ResourceManager));
    ResourceManager& loaded = static_cast<ResourceManager&>(*object);

    EXPECT_EQ(PathsOf(loaded), (Paths {{"assets/hero", IDOf(path, 2)}, {"assets/hero", IDOf(path, 5)}}));
    // The record for path ID 2 comes first although it was written second: the order follows the
    // new instance IDs, not the order in the file.
    EXPECT_EQ(RecordsOf(loaded), (Records {{IDOf(path, 2), {IDOf(path, 3)}}, {IDOf(path, 3), {IDOf(path, 4)}}}));
    // FindByInstanceID looks only at objects in memory. Reading the manager must leave its
    // references unresolved, so that loading it does not pull in the assets.
    for (int32_t pathID : {2, 3, 4, 5})
        EXPECT_EQ(Object::FindByInstanceID(IDOf(path, pathID)), nullptr) << pathID;

    loaded.PreloadDependencies(IDOf(path, 2));
    // Returns -1 for an asset that is not in memory, so "not loaded" and a wrong value can be told
    // apart in one comparison.
    const auto value = [&](int32_t pathID) {
        const TestAsset* asset = static_cast<const TestAsset*>(Object::FindByInstanceID(IDOf(path, pathID)));
        return asset != nullptr ? asset->m_Value : -1;
    };
    EXPECT_EQ(value(2), -1);   // the asset itself is the caller's to load
    EXPECT_EQ(value(3), 30);
    EXPECT_EQ(value(4), 40);
    // The asset with path ID 5 shares the path "assets/hero" with 2 but is not among its
    // dependencies, so preloading must leave it alone.
    EXPECT_EQ(value(5), -1);
    EXPECT_EQ(capture.Count(), 0u);
    DeleteObjectImmediate(&loaded);
}

// ---- Built-in resources ---------------------------------------------------------------------

TEST(BuiltinResourceRows, EveryRowIsOneObjectOfARegisteredClass)
{
    const std::span<const BuiltinResourceRow> rows = GetBuiltinResourceRows();
    EXPECT_EQ(rows.size(), 115u);

    // These are the classes a row may use. StringToClassID turns the class name into an ID, so a
    // misspelt name or a class outside this set fails the check on count.
    const std::set<int> classes = {ClassID(Shader), ClassID(Texture2D), ClassID(Material), ClassID(Font), ClassID(Mesh),
                                   ClassID(MonoBehaviour), ClassID(MonoScript)};
    std::set<int32_t> fileIDs;
    // The key is the name together with the class, since one name can stand for several objects:
    // "Arial.ttf" is a font, a texture and a material.
    std::set<std::pair<std::string, int>> keys;
    for (const BuiltinResourceRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int classID = StringToClassID(row.className);
        EXPECT_EQ(classes.count(classID), 1u) << row.className;
        EXPECT_GT(row.localFileID, 0);
        // insert reports false when the value is already in the set, which makes the pass over the
        // rows a check for duplicates at the same time.
        EXPECT_TRUE(fileIDs.insert(row.localFileID).second) << "path ID used twice: " << row.localFileID;
        EXPECT_TRUE(keys.insert({row.name, classID}).second) << "key used twice";
    }

    // The rows engine code asks for by name.
    const struct { const char* name; int classID; int32_t localFileID; } requests[] = {
        {"Internal-GUITexture.shader", ClassID(Shader), 9002},
        {"Internal-GUITextureClip.shader", ClassID(Shader), 9000},
        {"Internal-GUITextureClipText.shader", ClassID(Shader), 9001},
        {"Internal-GUITextureBlit.shader", ClassID(Shader), 9003},
        {"Internal-Flare.shader", ClassID(Shader), 102},
        {"Internal-Halo.shader", ClassID(Shader), 105},
        {"Arial.ttf", ClassID(Font), 10102},
        {"Arial.ttf", ClassID(Texture2D), 10103},
        {"Arial.ttf", ClassID(Material), 10100},
        {"Default-Diffuse.mat", ClassID(Material), 10302},
        {"New-Sphere.fbx", ClassID(Mesh), 10207},
        {"New-Capsule.fbx", ClassID(Mesh), 10208},
        {"New-Cylinder.fbx", ClassID(Mesh), 10206},
        {"Cube.fbx", ClassID(Mesh), 10202},
        {"New-Plane.fbx", ClassID(Mesh), 10209},
        {"GameSkin/GameSkin.guiskin", ClassID(MonoBehaviour), 11000},
        {"GameSkin/slidert humb hover.png", ClassID(Texture2D), 11012},
        {"Terrain", ClassID(MonoScript), 12000},
    };
    for (const auto& request : requests)
    {
        SCOPED_TRACE(request.name);
        // Names are compared byte by byte, so the odd spelling "GameSkin/slidert humb hover.png"
        // has to match the table as it stands.
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const BuiltinResourceRow& row) {
            return std::strcmp(row.name, request.name) == 0 && StringToClassID(row.className) == request.classID;
        });
        // Ends the test before the iterator is used, as it must not be dereferenced if no row was
        // found.
        ASSERT_NE(found, rows.end());
        EXPECT_EQ(found->localFileID, request.localFileID);
    }
}

TEST(BuiltinResourceManager, TheEnginesTableStartsEmpty)
{
    // This is the one shared instance. The other tests here make their own BuiltinResourceManager,
    // so the shared one still has no entries whichever test runs first.
    BuiltinResourceManager& builtin = GetBuiltinResourceManager();
    EXPECT_EQ(&GetBuiltinResourceManager(), &builtin);
    EXPECT_EQ(builtin.GetResourcePath(), "Library/mirel default resources");
    EXPECT_FALSE(builtin.AreAllResourcesAvailable());
    EXPECT_TRUE(builtin.GetEntries().empty());
}

TEST_F(ResourceFileTest, RegistrationSortsTheRowsWithTheirInstanceIDs)
{
    BuiltinResourceManager builtin;
    EXPECT_FALSE(builtin.AreAllResourcesAvailable());
    EXPECT_TRUE(builtin.GetEntries().empty());
    // Adds all the rows and marks the table as complete in one step. AreAllResourcesAvailable is
    // false before it and true after it, and GetResource treats names differently depending on
    // that.
    builtin.RegisterBuiltinResources();
    EXPECT_TRUE(builtin.AreAllResourcesAvailable());
    EXPECT_EQ(builtin.GetResourcePath(), "Library/mirel default resources");

    // Oracle: the rows sorted by (name byte by byte, class ID).
    struct Expected
    {
        // Copies the name into a std::string so that std::tie can compare contents; comparing the
        // row's char pointers would order them by address.
        std::string name;
        int classID;
        int32_t localFileID;
    };
    std::vector<Expected> expected;
    // The oracle starts from the same rows but sorts them separately, so a row that lost its own
    // path ID while the table was being sorted would show up.
    for (const BuiltinResourceRow& row : GetBuiltinResourceRows())
        expected.push_back(Expected {row.name, StringToClassID(row.className), row.localFileID});
    // std::string orders by unsigned bytes, as the table does.
    std::sort(expected.begin(), expected.end(),
              [](const Expected& a, const Expected& b) { return std::tie(a.name, a.classID) < std::tie(b.name, b.classID); });

    const std::vector<BuiltinResourceEntry>& entries = builtin.GetEntries();
    // The sizes have to match before the loop, which uses one index for both lists.
    ASSERT_EQ(entries.size(), expected.size());
    std::set<int32_t> instanceIDs;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].classID, expected[i].classID);
        EXPECT_EQ(entries[i].localFileID, expected[i].localFileID);
        // The file's path is compared ignoring case.
        EXPECT_EQ(entries[i].instanceID, IDOf("library/mirel default resources", expected[i].localFileID));
        EXPECT_NE(entries[i].instanceID, 0);
        instanceIDs.insert(entries[i].instanceID);
    }
    // Different rows must lead to different objects, so the set is as large as the table. Together
    // with the check against IDOf, this ties each instance ID to its own row.
    EXPECT_EQ(instanceIDs.size(), entries.size());
}

TEST_F(ResourceFileTest, Lookups)
{
    // Path IDs 1 to 3 exist in the file, with values 10 to 30. Other path IDs, such as 9 or those
    // of the table rows, have no object behind them.
    const std::string file = WriteAssets("mirel default resources", {{1, 10}, {2, 20}, {3, 30}});
    // Redirects the built-in resource path to the temporary file, so GetResource goes through its
    // normal path and still reads the test's data.
    manager->SetPathRemap("library/mirel default resources", file);

    BuiltinResourceManager builtin;
    // "Asset" is registered under two classes with different objects, which makes two keys.
    // "Wrong" names a Texture2D where the file holds a TestAsset, and "Missing" points to a path
    // ID that the file lacks.
    builtin.RegisterResource(1, "Asset", "TestAsset");
    builtin.RegisterResource(2, "Asset", "NamedObject");
    builtin.RegisterResource(3, "Wrong", "Texture2D");
    builtin.RegisterResource(9, "Missing", "TestAsset");
    // RegisterResource returns the instance ID for the entry, which is the same one the persistent
    // manager gives for that file and path ID.
    EXPECT_EQ(builtin.RegisterResource(1, "Internal-Halo.shader", "TestAsset"), IDOf("Library/mirel default resources", 1));
    builtin.RegisterResource(2, "Internal-GUITexture.shader", "TestAsset");

    struct Case
    {
        const char* name;
        int classID;
        const char* resource;
        int32_t value;   // of the TestAsset found; 0 = null
        bool error;
    };
    const std::string error = "could not be loaded from the resource file!";
    // Runs one lookup with its own log capture, so the number of messages belongs to that lookup
    // alone.
    const auto check = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        Object* object = builtin.GetResource(c.classID, c.resource);
        // Stays null if the lookup returned an object of another class. The next check then fails,
        // because the two pointers differ, and the value is never read through a wrong cast.
        const TestAsset* asset = object != nullptr && object->GetClassID() == kTestAssetClassID ? static_cast<TestAsset*>(object) : nullptr;
        EXPECT_EQ(object, static_cast<const Object*>(asset));
        EXPECT_EQ(asset != nullptr ? asset->m_Value : 0, c.value);
        if (c.error)
        {
            // An assertion rather than an expectation, because the lines below read the first
            // captured entry.
            ASSERT_EQ(capture.Count(), 1u);
            EXPECT_EQ(capture.Entries()[0].message, std::string("The resource ") + c.resource + " " + error);
            EXPECT_EQ(capture.Entries()[0].type, kLogTypeError);
        }
        else
        {
            EXPECT_EQ(capture.Count(), 0u);
        }
    };

    // Until the table is registered, only the two internal shader names are looked up. Other names
    // give null without a message, even if they have an entry, so an early request is not reported
    // as a failure.
    const Case beforeRegistration[] = {
        {"halo shader passes", kTestAssetClassID, "Internal-Halo.shader", 10, false},
        {"GUI texture shader passes", kTestAssetClassID, "Internal-GUITexture.shader", 20, false},
        {"any other name waits", kTestAssetClassID, "Asset", 0, false},
        {"a broken entry waits silently", kTestAssetClassID, "Missing", 0, false},
        {"internal shader under a class it is not registered with", ClassID(Shader), "Internal-Halo.shader", 0, false},
    };
    for (const Case& c : beforeRegistration)
        check(c);

    // From here on, names are no longer held back and a failed load is logged. "Missing" was
    // already asked for above without a message, and that silent attempt must not use up its
    // error.
    builtin.RegisterBuiltinResources();
    // A key that is not in the table gives null silently, while an entry whose object cannot be
    // loaded or has the wrong class logs an error. With ClassID(NamedObject), "Asset" finds the
    // second object, since a TestAsset is also a NamedObject; with ClassID(Object) there is no
    // such key, even though the object would fit.
    const Case afterRegistration[] = {
        {"exact key", kTestAssetClassID, "Asset", 10, false},
        {"loaded object derives from the key's class", ClassID(NamedObject), "Asset", 20, false},
        {"a base class is another key", ClassID(Object), "Asset", 0, false},
        {"names keep their case", kTestAssetClassID, "asset", 0, false},
        {"no trailing space", kTestAssetClassID, "Asset ", 0, false},
        {"unknown name", kTestAssetClassID, "Nothing", 0, false},
        {"empty name", kTestAssetClassID, "", 0, false},
        {"object of the wrong class", ClassID(Texture2D), "Wrong", 0, true},
        {"object missing from the file", kTestAssetClassID, "Missing", 0, true},
        {"table row whose object is missing", ClassID(Shader), "Internal-Halo.shader", 0, true},
        {"font row whose object is missing", ClassID(Font), "Arial.ttf", 0, true},
        {"an entry registered before the table", kTestAssetClassID, "Internal-Halo.shader", 10, false},
    };
    for (const Case& c : afterRegistration)
        check(c);

    // An entry registered after the table takes its sorted place and is found.
    builtin.RegisterResource(3, "Late", "TestAsset");
    // Adding an entry after registration must keep the table in order, because the lookup depends
    // on it.
    check(Case {"registered after the table", kTestAssetClassID, "Late", 30, false});

    // The object found is the one the built-in file holds under that path ID.
    EXPECT_EQ(builtin.GetResource(kTestAssetClassID, "Asset"), InstanceIDToObject(IDOf("Library/mirel default resources", 1)));
    // The table stayed sorted with the early entries in it.
    EXPECT_TRUE(std::is_sorted(builtin.GetEntries().begin(), builtin.GetEntries().end(),
                               [](const BuiltinResourceEntry& a, const BuiltinResourceEntry& b) {
                                   // The same order as in the table: the name by bytes first, then
                                   // the class ID for entries that share a name.
                                   const int byName = std::strcmp(a.name, b.name);
                                   return byName != 0 ? byName < 0 : a.classID < b.classID;
                               }));
}

TEST_F(ResourceFileTest, ErrorNamesTheCodesOwnSourceFile)
{
    // The file holds just path ID 1, so the row for the flare shader, with path ID 102, has
    // nothing to load.
    const std::string file = WriteAssets("mirel default resources", {{1, 10}});
    manager->SetPathRemap("library/mirel default resources", file);
    BuiltinResourceManager builtin;
    builtin.RegisterBuiltinResources();

    // Captures the printed text instead of the log entries, because the source file name is
    // checked in the output.
    ConsoleCapture console;
    EXPECT_EQ(builtin.GetResource(ClassID(Shader), "Internal-Flare.shader"), nullptr);
    // Capturing ends before the checks, so their own failure messages are not swallowed.
    const std::string printed = console.Stop();
    EXPECT_NE(printed.find("The resource Internal-Flare.shader could not be loaded from the resource file!"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Runtime/Misc/ResourceManager.cpp"), std::string::npos) << printed;
}

TEST_F(ResourceFileTest, AnEntryThatFailsIsReportedTheFirstTimeOnly)
{
    const std::string file = WriteAssets("mirel default resources", {{1, 10}});
    manager->SetPathRemap("library/mirel default resources", file);
    BuiltinResourceManager builtin;
    // "Asset" and "Wrong" both point to path ID 1. The object loads, but it fits only the first
    // entry, so the second fails on the class and not on a missing object.
    builtin.RegisterResource(1, "Asset", "TestAsset");
    builtin.RegisterResource(9, "Missing", "TestAsset");
    builtin.RegisterResource(1, "Wrong", "Texture2D");
    builtin.RegisterBuiltinResources();

    // Engine code asks every frame.
    LogCapture capture;
    // Three rounds with two failing lookups each make six failures, of which only the first for
    // each entry may be logged.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(builtin.GetResource(kTestAssetClassID, "Missing"), nullptr);
        EXPECT_EQ(builtin.GetResource(ClassID(Texture2D), "Wrong"), nullptr);
        // The successful entry is asked for in each round as well. The failure of "Wrong" concerns
        // its own entry and must not block the object they share.
        EXPECT_NE(builtin.GetResource(kTestAssetClassID, "Asset"), nullptr);
    }
    EXPECT_EQ(capture.CountContaining("The resource Missing could not be loaded from the resource file!"), 1u);
    EXPECT_EQ(capture.CountContaining("The resource Wrong could not be loaded from the resource file!"), 1u);
    // The total rules out other messages, for example from the persistent manager when it is asked
    // for the missing object again.
    EXPECT_EQ(capture.Count(), 2u);
}

TEST(BuiltinResourceManager, WithoutAPersistentManagerEveryEntryFails)
{
    // This test uses no fixture, so no persistent manager is expected. The assertion guards that
    // precondition against one left over from another test.
    ASSERT_EQ(GetPersistentManager(), nullptr);
    BuiltinResourceManager builtin;
    // An instance ID cannot be assigned without a persistent manager, so the result is 0. The
    // entry is still added, and that is why the lookup below reports it as a failure and not as an
    // unknown name.
    EXPECT_EQ(builtin.RegisterResource(1, "Asset", "TestAsset"), 0);
    builtin.RegisterBuiltinResources();
    for (const BuiltinResourceEntry& entry : builtin.GetEntries())
        EXPECT_EQ(entry.instanceID, 0) << entry.name;

    LogCapture capture;
    EXPECT_EQ(builtin.GetResource(kTestAssetClassID, "Asset"), nullptr);
    EXPECT_EQ(builtin.GetResource(ClassID(Font), "Arial.ttf"), nullptr);
    // One error for each of the two lookups: the entry added by hand and the row from the table
    // behave alike when their instance ID is 0.
    EXPECT_EQ(capture.CountContaining("could not be loaded from the resource file!"), 2u);
}
