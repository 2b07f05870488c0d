/*
 * Compares the engine's class registry with a hand-written table, then drives small private
 * registries through the stages of start-up. The table's base column doubles as an oracle: walking
 * it gives the expected answer for type tests and derived-class searches. For the private
 * registries, free functions serve as callbacks that reach the registry through one global and log
 * to another, so tests can compare which stages ran and in what order. The stages are
 * InitializeClasses, then the init, post-init and cleanup callbacks. The last test tears down the
 * engine's own registry and has to bring it back, because the other tests of the process share it.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassList.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/RegisterAllClasses.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
    // The registered classes of this test process: the player's, and the test asset class that
    // its loading tests register (whichever test comes first, so the fixture registers it too).
    // ID, name, base ID, abstract, callbacks besides register ('i' init, 'p' post-init, 'c'
    // cleanup; "-" none; "x" no entry of its own).
    struct ExpectedClass
    {
        int id;
        const char* name;
        // -1 stands for no base. No row has that ID, so it also ends the walk in ExpectedDerives.
        int base;
        bool isAbstract;
        const char* callbacks;
    };
    // Keep the rows in ascending ID order: the derived-class test builds its expected lists in row
    // order and compares them element by element. A new class needs a row here and a higher count
    // in the first test.
    const ExpectedClass kExpected[] = {
        { 0, "Object", -1, true, "x" },
        { 1, "GameObject", 18, false, "-" },
        { 2, "Component", 18, false, "-" },
        { 3, "LevelGameManager", 9, true, "-" },
        { 4, "Transform", 2, false, "-" },
        { 5, "TimeManager", 6, false, "-" },
        { 6, "GlobalGameManager", 9, true, "x" },
        { 8, "Behaviour", 2, true, "ic" },
        { 9, "GameManager", 0, true, "-" },
        { 11, "AudioManager", 6, false, "ic" },
        { 12, "ParticleAnimator", 2, false, "-" },
        { 13, "InputManager", 6, false, "-" },
        { 18, "EditorExtension", 0, false, "-" },
        { 20, "Camera", 8, false, "ic" },
        { 21, "Material", 130, false, "-" },
        { 23, "MeshRenderer", 25, false, "ic" },
        { 25, "Renderer", 2, true, "ic" },
        { 27, "Texture", 130, true, "-" },
        { 28, "Texture2D", 27, false, "-" },
        { 29, "SceneSettings", 3, false, "ic" },
        { 30, "RenderManager", 6, false, "-" },
        { 33, "MeshFilter", 2, false, "-" },
        { 43, "Mesh", 130, false, "-" },
        { 45, "Skybox", 8, false, "-" },
        { 47, "QualitySettings", 6, false, "ic" },
        { 48, "Shader", 49, false, "c" },
        { 49, "TextAsset", 130, false, "-" },
        { 52, "NotificationManager", 6, false, "-" },
        { 54, "Rigidbody", 2, false, "ic" },
        { 55, "PhysicsManager", 6, false, "ic" },
        { 56, "Collider", 2, true, "ic" },
        { 71, "AnimationManager", 6, false, "-" },
        { 74, "AnimationClip", 207, false, "ic" },
        { 76, "WorldParticleCollider", 2, false, "-" },
        { 78, "TagManager", 6, false, "-" },
        { 81, "AudioListener", 180, false, "ic" },
        { 82, "AudioSource", 180, false, "ic" },
        { 83, "AudioClip", 130, false, "-" },
        { 84, "RenderTexture", 27, false, "-" },
        { 89, "Cubemap", 28, false, "-" },
        { 92, "GUILayer", 8, false, "ic" },
        { 94, "ScriptMapper", 6, false, "-" },
        { 95, "Animator", 8, false, "ic" },
        { 98, "DelayedCallManager", 6, false, "-" },
        { 104, "RenderSettings", 3, false, "ipc" },
        { 108, "Light", 8, false, "ic" },
        { 111, "Animation", 8, false, "ic" },
        { 114, "MonoBehaviour", 8, false, "ic" },
        { 115, "MonoScript", 49, false, "-" },
        { 116, "MonoManager", 6, false, "-" },
        { 121, "Flare", 130, false, "-" },
        { 124, "FlareLayer", 8, false, "-" },
        { 126, "NavMeshLayers", 6, false, "-" },
        { 127, "HaloManager", 3, false, "-" },
        { 128, "Font", 130, false, "ic" },
        { 129, "PlayerSettings", 6, false, "ipc" },
        { 130, "NamedObject", 18, true, "-" },
        { 136, "CapsuleCollider", 56, false, "ic" },
        { 137, "SkinnedMeshRenderer", 25, false, "ic" },
        { 141, "BuildSettings", 6, false, "-" },
        { 147, "ResourceManager", 6, false, "-" },
        { 150, "PreloadData", 130, false, "-" },
        { 155, "MasterServerInterface", 6, false, "-" },
        { 157, "LightmapSettings", 3, false, "-" },
        { 167, "AudioReverbZone", 8, false, "-" },
        { 180, "AudioBehaviour", 8, true, "-" },
        { 185, "GUIElement", 8, true, "-" },
        { 186, "GUITexture", 185, false, "-" },
        { 195, "NavMeshAgent", 8, false, "-" },
        { 196, "NavMeshSettings", 3, false, "ic" },
        { 197, "LightProbes", 130, false, "-" },
        { 198, "ParticleSystem", 2, false, "-" },
        { 199, "ParticleSystemRenderer", 25, false, "ic" },
        { 205, "LODGroup", 2, false, "ic" },
        { 207, "Motion", 130, true, "-" },
        { kTestAssetClassID, "TestAsset", 130, false, "-" },
        { 218, "NavMesh", 130, false, "-" },
    };

    // Returns null for an ID without a row, which callers use both as "not registered" and as the
    // end of a base chain.
    const ExpectedClass* FindExpected(int id)
    {
        for (const ExpectedClass& c : kExpected)
            if (c.id == id)
                return &c;
        return nullptr;
    }

    // Oracle type test: walk the expected base chain.
    bool ExpectedDerives(int derived, int base)
    {
        // Starts at the class itself, so a class derives from itself, and an ID without a row
        // derives from nothing. For 114 and 2 the walk goes 114, 8, 2 and answers true.
        for (const ExpectedClass* c = FindExpected(derived); c != nullptr; c = FindExpected(c->base))
            if (c->id == base)
                return true;
        return false;
    }

    class ClassRegistryTest : public ::testing::Test
    {
    protected:
        // The expected count includes the test asset class, so a test run on its own needs this
        // registration too.
        void SetUp() override { InitializeSerializeTests(); }
    };

    TEST_F(ClassRegistryTest, EveryClassOfTheTableIsRegisteredWhole)
    {
        // The number of rows in kExpected. With each row looked up below, an equal count leaves no
        // room for a registered class that the table lacks.
        EXPECT_EQ(GetClassRegistry().GetRegisteredClassCount(), 77u);
        // An exclusive bound: type tests cover IDs 0 to 220.
        EXPECT_EQ(GetClassRegistry().GetMaximumClassID(), 221);
        for (const ExpectedClass& c : kExpected)
        {
            SCOPED_TRACE(c.name);
            const ClassInfo* info = Object::GetClassInfo(c.id);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->classID, c.id);
            EXPECT_EQ(info->name, c.name);
            EXPECT_EQ(info->isAbstract, c.isAbstract);
            // Compares addresses, so the base link must be the registry's own record of the base
            // and not a copy.
            EXPECT_EQ(info->base, c.base < 0 ? nullptr : Object::GetClassInfo(c.base));
            // Object answers 0 although it has no base, so 0 alone does not tell Object from a
            // direct child such as GameManager.
            EXPECT_EQ(Object::GetSuperClassID(c.id), c.base < 0 ? 0 : c.base);
            EXPECT_EQ(StringToClassID(c.name), c.id);
            EXPECT_EQ(StringToClassIDString(std::string(c.name)), c.id);
            EXPECT_EQ(ClassIDToString(c.id), c.name);
            // Every class has a factory but Object; a record is never smaller than its base.
            EXPECT_EQ(info->factory == nullptr, c.id == 0);
            EXPECT_GE(info->size, sizeof(Object));
            if (info->base != nullptr)
            {
                EXPECT_GE(info->size, info->base->size);
            }

            const ClassCallbacks callbacks = GetClassRegistry().GetCallbacks(c.id);
            const std::string expected = c.callbacks;
            // Such a class has a record but not even a register callback, as with
            // GlobalGameManager. The other rows must have one.
            if (expected == "x")
                EXPECT_TRUE(callbacks.IsEmpty());
            else
            {
                EXPECT_NE(callbacks.registerClass, nullptr);
                // Checks both ways: a letter demands the callback and a missing letter demands
                // null. For Shader's "c", init and post-init must be null and cleanup must be set.
                EXPECT_EQ(callbacks.initialize != nullptr, expected.find('i') != std::string::npos);
                EXPECT_EQ(callbacks.postInitialize != nullptr, expected.find('p') != std::string::npos);
                EXPECT_EQ(callbacks.cleanup != nullptr, expected.find('c') != std::string::npos);
            }
        }
        // Object's own record: base -1 (none), abstract, no factory.
        EXPECT_EQ(Object::GetClassInfo(0)->base, nullptr);
    }

    TEST_F(ClassRegistryTest, UnregisteredIDsAndNames)
    {
        // Covers negative IDs, the gaps between rows and IDs beyond the bound of 221.
        for (int id = -3; id < 230; ++id)
        {
            if (FindExpected(id) != nullptr)
                continue;
            SCOPED_TRACE(id);
            EXPECT_EQ(Object::GetClassInfo(id), nullptr);
            EXPECT_TRUE(ClassIDToString(id).empty());
            // ID 7 has no row, so its name is the shared empty string. The addresses are compared
            // because the function returns a reference, which must not refer to a temporary.
            EXPECT_EQ(&ClassIDToString(id), &ClassIDToString(7));   // one static empty string
            EXPECT_FALSE(GetClassRegistry().ClassExists(id));
        }
        EXPECT_EQ(StringToClassID("Transform"), 4);
        // Unknown names give -1, since 0 is the valid ID of Object.
        EXPECT_EQ(StringToClassID("NetworkManager"), -1);
        EXPECT_EQ(StringToClassID("transform"), -1);   // byte-wise
        EXPECT_EQ(StringToClassID(""), -1);
        EXPECT_EQ(Object::GetSuperClassID(0), 0);
        EXPECT_EQ(Object::GetSuperClassID(3), 9);
    }

    TEST_F(ClassRegistryTest, TypeTestMatchesTheTableForEveryPair)
    {
        // All 221 x 221 = 48841 pairs, gaps included; an unregistered ID must not even derive from
        // itself. ASSERT stops at the first mismatch instead of printing thousands.
        for (int derived = 0; derived < 221; ++derived)
            for (int base = 0; base < 221; ++base)
                ASSERT_EQ(Object::IsDerivedFromClassID(derived, base), ExpectedDerives(derived, base))
                    << "derived " << derived << " base " << base;
        EXPECT_TRUE(Object::IsDerivedFromClassID(114, 2));
        EXPECT_FALSE(Object::IsDerivedFromClassID(2, 114));
        // Outside the matrix: no.
        for (int id : { -1, 221, 100000 })
        {
            // 221 is the first ID past the bound. Either argument may be out of range, so both
            // positions are tried.
            EXPECT_FALSE(Object::IsDerivedFromClassID(id, 0));
            EXPECT_FALSE(Object::IsDerivedFromClassID(0, id));
        }
    }

    TEST_F(ClassRegistryTest, FindAllDerivedClassesForEveryClass)
    {
        // Each class is searched with and without its abstract classes. The base counts among its
        // own results, unless it is abstract and abstract ones are left out.
        for (const ExpectedClass& base : kExpected)
            for (bool onlyNonAbstract : { false, true })
            {
                SCOPED_TRACE(std::string(base.name) + (onlyNonAbstract ? " non-abstract" : ""));
                std::vector<int> expected;
                for (const ExpectedClass& c : kExpected)
                    if (ExpectedDerives(c.id, base.id) && !(onlyNonAbstract && c.isAbstract))
                        expected.push_back(c.id);
                dynamic_array<int> found;
                Object::FindAllDerivedClasses(base.id, found, onlyNonAbstract);
                // The order is compared as well, so the search has to return ascending IDs.
                EXPECT_EQ(std::vector<int>(found.begin(), found.end()), expected);
            }

        dynamic_array<int> behaviours;
        // The same search with literal lists, which do not depend on the oracle. Leaving out
        // abstract classes drops 8, 180 and 185, so 16 results become 13.
        Object::FindAllDerivedClasses(8, behaviours, true);
        EXPECT_EQ(std::vector<int>(behaviours.begin(), behaviours.end()), (std::vector<int> { 20, 45, 81, 82, 92, 95, 108, 111, 114, 124, 167, 186, 195 }));
        behaviours.clear();
        Object::FindAllDerivedClasses(8, behaviours, false);
        EXPECT_EQ(std::vector<int>(behaviours.begin(), behaviours.end()), (std::vector<int> { 8, 20, 45, 81, 82, 92, 95, 108, 111, 114, 124, 167, 180, 185, 186, 195 }));
    }

    TEST_F(ClassRegistryTest, PendingRowsMakeNothingUnlessTheirAreaInstalledTheClass)
    {
        // The rows of later subsystems are registered with their base chain and flags, and
        // their factories make nothing until the class exists; an area above the scene model
        // that builds its class hands the registry its registration first (the animation
        // component, the animator), and then its objects answer the row's class.
        std::vector<int> pending;
// Expanded once per row of the engine's class list. State is a bare token, so it is turned into a
// string to be compared, and the IDs of the pending rows are collected.
#define MIREL_PENDING_ROW(Name, Base, Abstract, Callbacks, State) \
        if (std::string(#State) == "Pending") pending.push_back(ClassID(Name));
        MIREL_ENGINE_CLASSES(MIREL_PENDING_ROW)
#undef MIREL_PENDING_ROW
        ASSERT_FALSE(pending.empty());
        for (int id : pending)
        {
            SCOPED_TRACE(id);
            // Null is a valid answer here; an object is checked only if the factory made one.
            Object* object = CreateObjectOfClass(id, 0, kMemBaseObject, kCreateObjectDefault);
            if (object == nullptr)
                continue;
            // The object must report the ID it was asked for, not that of a base class.
            EXPECT_EQ(object->GetClassID(), id);
            DeleteObjectWithLabel(object);
        }
    }

    TEST_F(ClassRegistryTest, PlaceholderClassesMakeObjectsOfTheirNearestBuiltBase)
    {
        struct Case
        {
            int classID;
            int builtBase;
        };
        // Each class is paired with the nearest base that its objects are expected to be built on.
        const Case cases[] = {
            { ClassID(AudioManager), ClassID(GlobalGameManager) },
            { ClassID(MonoManager), ClassID(GlobalGameManager) },
            { ClassID(LightmapSettings), ClassID(LevelGameManager) },
            { ClassID(Texture2D), ClassID(NamedObject) },   // through the abstract Texture
            { ClassID(Mesh), ClassID(NamedObject) },
            { ClassID(Font), ClassID(NamedObject) },
            { ClassID(MonoBehaviour), ClassID(Behaviour) },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(ClassIDToString(c.classID));
            Object* object = CreateObjectOfClass(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(object, nullptr);
            // The object keeps the requested ID although it is built as its base, so type tests
            // and lookups by class still see the right class.
            EXPECT_EQ(object->GetClassID(), c.classID);
            EXPECT_TRUE(object->IsDerivedFrom(c.builtBase));
            // A placeholder is also entered in the instance-ID map like other objects.
            EXPECT_EQ(Object::FindByInstanceID(object->GetInstanceID()), object);
            // Equal sizes are allowed, since a placeholder need not add anything to its base.
            EXPECT_GE(Object::GetClassInfo(c.classID)->size, Object::GetClassInfo(c.builtBase)->size);
            DeleteObjectWithLabel(object);
        }
    }

    // ------------------------------------------------------------------------------------------
    // Registration stages, on registries of their own.

    ClassRegistry* g_Registry = nullptr;
    // The callbacks take no arguments, so they find the registry through g_Registry and leave
    // their trace here. LocalRegistryTest sets both afresh before each test.
    std::vector<std::string> g_Calls;

    void RegisterBase() { g_Calls.push_back("register 10"); g_Registry->RegisterClassInfo(10, -1, "TestBase", 16, nullptr, true); }
    void RegisterDerived()
    {
        // Logged before the base is made, so the log reads 20 then 10, although the record of 10
        // is created first.
        g_Calls.push_back("register 20");
        // The base needs its record before the derived class names it. The check keeps the base
        // from being registered twice when something else has already made it.
        if (g_Registry->GetClassInfo(10) == nullptr)
            RegisterBase();
        g_Registry->RegisterClassInfo(20, 10, "TestDerived", 32, &ProduceNothing, false);
    }
    // Names 20 as its base without making it, unlike RegisterDerived.
    void RegisterHigh() { g_Calls.push_back("register 150"); g_Registry->RegisterClassInfo(150, 20, "TestHigh", 32, &ProduceNothing, false); }
    void InitFirst() { g_Calls.push_back("init first"); }
    void InitSecond() { g_Calls.push_back("init second"); }
    void Cleanup20() { g_Calls.push_back("cleanup 20"); }
    void Cleanup40() { g_Calls.push_back("cleanup 40"); }
    void PostInit30() { g_Calls.push_back("post-init 30"); }
    void Init40() { g_Calls.push_back("init 40"); }
    // An init callback that registers a further class with a higher ID.
    void InitRegistersMore()
    {
        g_Calls.push_back("init 30");
        // Class 40 has no register callback, so it gets no class record here; it serves to show
        // whether its init and cleanup callbacks run.
        g_Registry->RegisterClass(40, nullptr, &Init40, nullptr, &Cleanup40);
    }

    void Init50() { g_Calls.push_back("init 50"); }
    void PostInit50() { g_Calls.push_back("post-init 50"); }
    void Init60() { g_Calls.push_back("init 60"); }
    void PostInit60() { g_Calls.push_back("post-init 60"); }
    // Class 50 derives from 20; class 60 from a base 55 that only its own callback makes.
    void Register50() { g_Calls.push_back("register 50"); g_Registry->RegisterClassInfo(50, 20, "TestLate", 32, &ProduceNothing, false); }
    // Makes its base first and hangs it on 10 instead of 20, so tests can check that 60 does not
    // derive from 20. Class 55 never gets a callback entry of its own.
    void Register60()
    {
        g_Calls.push_back("register 60");
        g_Registry->RegisterClassInfo(55, 10, "TestLateBase", 32, nullptr, true);
        g_Registry->RegisterClassInfo(60, 55, "TestLater", 32, &ProduceNothing, false);
    }
    void Register150Late() { g_Calls.push_back("register 150"); g_Registry->RegisterClassInfo(150, 20, "TestHigh", 32, &ProduceNothing, false); }

    class LocalRegistryTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Registry = &registry;
            g_Calls.clear();
        }
        // The registry is a member and dies with the fixture, so the global pointer must not
        // outlive it.
        void TearDown() override { g_Registry = nullptr; }
        ClassRegistry registry;
    };

    TEST_F(LocalRegistryTest, DuplicateRegistrationLogsOnceAndTheLaterCallbacksWin)
    {
        LogCapture capture;
        // No stage has run yet, so this stores the callbacks without calling any.
        registry.RegisterClass(54, &RegisterBase, &InitFirst, nullptr, nullptr);
        EXPECT_EQ(capture.Count(), 0u);
        registry.RegisterClass(54, &RegisterDerived, &InitSecond, nullptr, nullptr);
        EXPECT_EQ(capture.CountContaining("ClassID: 54 is already registered. ClassID's have to be unique"), 1u);
        EXPECT_EQ(capture.Count(), 1u);
        ASSERT_EQ(capture.Entries()[0].type, kLogTypeError);
        registry.CallInitializeClassCallbacks();
        // The second registration replaced the first entry, so one init runs and not both. The
        // register callbacks are absent from the log because InitializeClasses was never called.
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "init second" }));
    }

    TEST_F(LocalRegistryTest, InitializeCreatesBaseChainsTopDownAndBuildsTheMatrix)
    {
        // An empty registry is reported through the return value.
        EXPECT_FALSE(registry.InitializeClasses());   // nothing registered yet
        // Class 10 has no entry of its own: its record comes from 20's base chain.
        registry.RegisterClass(20, &RegisterDerived, nullptr, nullptr, &Cleanup20);
        registry.SetMaximumClassID(0);   // unset: becomes highest + 1
        ASSERT_TRUE(registry.InitializeClasses());
        // The highest registered ID is 20, so the bound becomes 21 and covers IDs 0 to 20.
        EXPECT_EQ(registry.GetMaximumClassID(), 21);
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "register 20", "register 10" }));
        EXPECT_EQ(registry.GetClassInfo(20)->base, registry.GetClassInfo(10));
        EXPECT_TRUE(registry.IsDerivedFrom(20, 10));
        EXPECT_TRUE(registry.IsDerivedFrom(20, 20));
        EXPECT_FALSE(registry.IsDerivedFrom(10, 20));
        EXPECT_TRUE(registry.ClassExists(10));
        // ID 11 lies inside the bound but has no record; being in range is not enough to exist.
        EXPECT_FALSE(registry.ClassExists(11));

        // RegisterClassInfo of an existing ID returns the record unchanged.
        const ClassInfo* again = registry.RegisterClassInfo(20, -1, "Other", 1, nullptr, true);
        // The same record comes back with its first name, and the lookup below shows that the
        // rejected name was not entered either.
        EXPECT_EQ(again, registry.GetClassInfo(20));
        EXPECT_EQ(again->name, "TestDerived");
        EXPECT_EQ(registry.StringToClassID("Other"), -1);

        g_Calls.clear();
        registry.CallCleanupClassCallbacks();
        // Class 10 has no entry and so nothing to clean up.
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "cleanup 20" }));
        EXPECT_FALSE(registry.HasCallbackTable());
        // Records outlive the callback table.
        EXPECT_NE(registry.GetClassInfo(20), nullptr);
    }

    TEST_F(LocalRegistryTest, TooLowClassCountIsReportedAndKept)
    {
        LogCapture capture;
        // Registered before its base class 20 on purpose: the order of registration must not
        // matter.
        registry.RegisterClass(150, &RegisterHigh, nullptr, nullptr, nullptr);
        registry.RegisterClass(20, &RegisterDerived, nullptr, nullptr, nullptr);
        // Covers IDs 0 to 99, which leaves 150 outside.
        registry.SetMaximumClassID(100);
        // A bound that is too low is logged as a problem but does not make initialisation fail.
        EXPECT_TRUE(registry.InitializeClasses());
        EXPECT_EQ(capture.CountContaining("Predefined maximum classID is too low. Please change RegisterMaximumClassID in RegisterAllClasses to the highest possible classID used in a player + 1."), 1u);
        EXPECT_EQ(registry.GetMaximumClassID(), 100);
        EXPECT_TRUE(registry.IsDerivedFrom(20, 10));
        // Class 150 is registered but outside the matrix: its type tests answer false.
        EXPECT_NE(registry.GetClassInfo(150), nullptr);
        EXPECT_FALSE(registry.IsDerivedFrom(150, 20));
        dynamic_array<int> derived;
        registry.FindAllDerivedClasses(10, derived, false);
        // Class 150 descends from 10 through 20, yet it is missing here because it has no type
        // bits.
        EXPECT_EQ(std::vector<int>(derived.begin(), derived.end()), (std::vector<int> { 10, 20 }));
    }

    TEST_F(LocalRegistryTest, CallbacksRunInAscendingIDAndSeeClassesAddedMeanwhile)
    {
        // The higher ID is registered first, so the expected order can come only from sorting by
        // ID.
        registry.RegisterClass(30, nullptr, &InitRegistersMore, &PostInit30, nullptr);
        registry.RegisterClass(20, &RegisterDerived, &InitFirst, nullptr, &Cleanup20);
        registry.CallInitializeClassCallbacks();
        // Class 40 appears while the stage is running, and its init must still run, exactly once.
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "init first", "init 30", "init 40" }));
        g_Calls.clear();
        registry.CallPostInitializeClassCallbacks();
        // Classes without a post-init callback are passed over.
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "post-init 30" }));
        g_Calls.clear();
        registry.CallCleanupClassCallbacks();
        // Cleanup also runs in ascending ID order, not in the reverse of initialisation, and
        // includes the class added during the init stage.
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "cleanup 20", "cleanup 40" }));
    }

    // A class registered once start-up has run some stages is taken through those stages at once,
    // as if it had been registered before them; a duplicate runs nothing again.
    TEST_F(LocalRegistryTest, AClassRegisteredAfterAStageHasRunIsTakenThroughItAtOnce)
    {
        registry.RegisterClass(20, &RegisterDerived, &InitFirst, nullptr, &Cleanup20);
        // Leaves room for the classes 50, 55 and 60 registered later. Left unset, the bound would
        // become 21 and they would fall outside it.
        registry.SetMaximumClassID(100);
        ASSERT_TRUE(registry.InitializeClasses());
        registry.CallInitializeClassCallbacks();
        // Drops the start-up calls, so the log below holds what the late registration triggers.
        g_Calls.clear();

        // After the classes and their init stage: registered, typed and initialised now; its
        // post-init waits for that stage.
        registry.RegisterClass(50, &Register50, &Init50, &PostInit50, nullptr);
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "register 50", "init 50" }));
        ASSERT_NE(registry.GetClassInfo(50), nullptr);
        EXPECT_TRUE(registry.ClassExists(50));
        // A late class needs its own bit and one for each ancestor, here along the chain 50, 20,
        // 10.
        EXPECT_TRUE(registry.IsDerivedFrom(50, 50));
        EXPECT_TRUE(registry.IsDerivedFrom(50, 20));
        EXPECT_TRUE(registry.IsDerivedFrom(50, 10));
        EXPECT_FALSE(registry.IsDerivedFrom(20, 50));
        g_Calls.clear();
        registry.CallPostInitializeClassCallbacks();
        // Class 20 has no post-init callback, so 50 is alone in this stage.
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "post-init 50" }));

        // After every stage: all of them at once, with the base its callback makes.
        g_Calls.clear();
        registry.RegisterClass(60, &Register60, &Init60, &PostInit60, nullptr);
        // The order matches a normal start-up: the record first, then init, then post-init.
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "register 60", "init 60", "post-init 60" }));
        // Class 55 was made as a side effect of 60's callback, and must get its type bits as well.
        EXPECT_TRUE(registry.ClassExists(55));
        EXPECT_TRUE(registry.IsDerivedFrom(55, 10));
        EXPECT_TRUE(registry.IsDerivedFrom(60, 55));
        EXPECT_TRUE(registry.IsDerivedFrom(60, 10));
        // The chain is 60, 55, 10 and bypasses 20.
        EXPECT_FALSE(registry.IsDerivedFrom(60, 20));
        // The classes set up before keep their bits.
        EXPECT_TRUE(registry.IsDerivedFrom(20, 10));
        EXPECT_FALSE(registry.IsDerivedFrom(20, 55));

        {
            // A duplicate is reported and its callbacks are not run a second time.
            LogCapture capture;
            g_Calls.clear();
            registry.RegisterClass(50, &Register50, &Init50, &PostInit50, nullptr);
            EXPECT_EQ(capture.CountContaining("ClassID: 50 is already registered"), 1u);
            // Neither the register callback nor the stage callbacks run for a duplicate, although
            // all stages have already passed.
            EXPECT_TRUE(g_Calls.empty());
        }
        {
            // An ID outside the bit sets gets its record but no type bits, and is reported.
            LogCapture capture;
            // 150 is beyond the bound of 100 set above, and the late registration does not raise
            // it.
            registry.RegisterClass(150, &Register150Late, nullptr, nullptr, nullptr);
            EXPECT_NE(registry.GetClassInfo(150), nullptr);
            EXPECT_FALSE(registry.IsDerivedFrom(150, 20));
            EXPECT_EQ(capture.CountContaining("Predefined maximum classID is too low"), 1u);
        }

        // Once cleaned up, registrations wait for the stages of the next start-up again.
        registry.CallCleanupClassCallbacks();
        // Removes the entry that 20's cleanup callback has just logged.
        g_Calls.clear();
        registry.RegisterClass(50, &Register50, &Init50, nullptr, nullptr);
        EXPECT_TRUE(g_Calls.empty());
        registry.CallInitializeClassCallbacks();
        // Class 20's init is missing because its entry went with the callback table; 50 is the one
        // class registered since.
        EXPECT_EQ(g_Calls, std::vector<std::string>({ "init 50" }));
    }

    // Cleanup of the engine's own registry deletes the instance-ID map; start-up can run again.
    TEST_F(ClassRegistryTest, CleanupAllClassesDeletesTheMapAndStartUpCanRepeat)
    {
        // Makes sure there is a map to delete, so that the null check after the cleanup means
        // something.
        ASSERT_NE(Object::GetInstanceIDMap(), nullptr);
        // From here until the init callbacks have run again, the whole process is without its
        // callback table and instance-ID map.
        CleanupAllClasses();
        EXPECT_EQ(Object::GetInstanceIDMap(), nullptr);
        EXPECT_FALSE(GetClassRegistry().HasCallbackTable());
        // With no map, a lookup has to answer null instead of failing.
        EXPECT_EQ(Object::FindByInstanceID(-10002), nullptr);
        // Records survive.
        EXPECT_EQ(StringToClassID("MonoBehaviour"), 114);

        LogCapture capture;
        // Start-up has a fixed order: fill the callback table, initialise the classes, then call
        // their init callbacks.
        RegisterAllClasses();
        EXPECT_TRUE(Object::InitializeAllClasses());
        EXPECT_EQ(capture.Count(), 0u);   // the table was freed: no duplicates
        ASSERT_NE(Object::GetInstanceIDMap(), nullptr);
        // The initial bucket count shows that the map is newly made and not the old one with its
        // growth.
        EXPECT_EQ(Object::GetInstanceIDMap()->bucket_count(), InstanceIDMap::kInitialBucketCount);
        EXPECT_TRUE(Object::IsDerivedFromClassID(114, 2));

        // The classes' own state (the behaviour managers among it) comes back with their init
        // callbacks, as at start-up; later tests of this process rely on it.
        CallInitializeClassCallbacks();
        // The init callbacks must also repeat without logging anything, though they ran once
        // before in this process.
        EXPECT_EQ(capture.Count(), 0u);
    }
}
