/*
 * Checks the tables that say which components a component class requires and which classes may
 * appear more than once on a game object. The tables are shared by the whole process and are built
 * from the engine's declarations on the first lookup, unless a test has already built them from
 * declarations of its own. Each test therefore starts from cleared tables, and a test with its own
 * declarations must install them before it asks anything. Expected sets are written as class names
 * or IDs and compared with what the lookups return.
 */
#include "Runtime/Misc/GameObjectUtility/ComponentRequirement.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/GameObjectUtility/ComponentRequirementLocal.h"
#include "tests/Runtime/Misc/GameObjectUtilityTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
    class ComponentRequirementTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The classes have to be registered before a table is built, because declarations name
            // classes and bind the derived ones that are registered.
            InitializeEngineWithUtilityTestClasses();
            ClearComponentRequirementTables();
        }
        // Tables built from test declarations would otherwise stay and answer lookups made by
        // later tests.
        void TearDown() override { ClearComponentRequirementTables(); }
    };

    // The first call after a clear also builds the tables. Copying into a std::set drops order and
    // duplicates, so a test that cares about those must read the returned set directly.
    std::set<int32_t> Required(int classID)
    {
        const RequiredComponentSet& required = GetRequiredComponents(classID);
        return std::set<int32_t>(required.begin(), required.end());
    }

    std::set<int32_t> ClassIDs(const std::vector<std::string>& names)
    {
        std::set<int32_t> ids;
        for (const std::string& name : names)
        {
            const int classID = StringToClassIDString(name);
            // An unknown name gives -1. The check reports which name it was and lets the loop go
            // on, so one run shows every unknown name in the list.
            EXPECT_NE(classID, -1) << name;
            ids.insert(classID);
        }
        return ids;
    }

    // The engine's declarations over the registered rows: a requirement on a base class binds
    // every class derived from it, and the required class is stored as declared.
    TEST_F(ComponentRequirementTest, EngineDeclarationsExpandOverTheRegisteredClasses)
    {
        struct Case
        {
            const char* className;
            std::vector<std::string> required;
        };
        // FlareLayer and GUILayer list only Camera, not the Transform that Camera itself needs.
        // AudioBehaviour stays empty although AudioSource requires a Transform, since a
        // requirement does not pass from a class to its base.
        const Case cases[] = {
            { "MeshRenderer", { "Transform" } },
            { "SkinnedMeshRenderer", { "Transform" } },
            { "Renderer", { "Transform" } },
            { "Camera", { "Transform" } },
            { "FlareLayer", { "Camera" } },
            { "GUILayer", { "Camera" } },
            { "Rigidbody", { "Transform" } },
            { "Collider", { "Transform" } },
            { "AudioSource", { "Transform" } },
            { "AudioListener", { "Transform" } },
            { "AudioBehaviour", {} },
            { "Transform", {} },
            { "Behaviour", {} },
            { "MonoBehaviour", {} },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.className);
            EXPECT_EQ(Required(StringToClassID(c.className)), ClassIDs(c.required));
        }
    }

    TEST_F(ComponentRequirementTest, MultipleAllowedIsExactClassOnly)
    {
        struct Case
        {
            int classID;
            bool expected;
        };
        const Case cases[] = {
            { ClassID(MonoBehaviour), true },
            { ClassID(AudioSource), true },
            { ClassID(AudioListener), false },    // a sibling of a listed class
            { ClassID(AudioBehaviour), false },   // the base of a listed class
            { ClassID(Behaviour), false },
            { ClassID(Transform), false },
            { 9999, false },                       // no class at all
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.classID);
            EXPECT_EQ(IsMultipleAllowed(c.classID), c.expected);
        }
    }

    TEST_F(ComponentRequirementTest, DeclarationsBindDerivedClassesAndIgnoreUnknownNames)
    {
        // This runs before the first lookup, so the queries below see the test declarations and
        // not the engine's.
        InstallTestComponentTables();
        struct Case
        {
            int classID;
            std::set<int32_t> required;
        };
        const Case cases[] = {
            { kTestNeedsTransform, { ClassID(Transform) } },
            { kTestDerivedNeedsTransform, { ClassID(Transform) } },   // inherited
            { kTestNeedsNeedsTransform, { kTestNeedsTransform } },     // as declared, not expanded
            { kTestNeedsAbstract, { kTestAbstractPart } },
            { kTestPartA, {} },                                        // required class unknown
            { kTestNeedsRepeatable, { kTestRepeatable } },
            { kTestRepeatableChild, {} },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.classID);
            EXPECT_EQ(Required(c.classID), c.required);
        }
        EXPECT_TRUE(IsMultipleAllowed(kTestRepeatable));
        // Permission to repeat is not inherited, unlike a requirement, so the child of a
        // repeatable class may appear only once.
        EXPECT_FALSE(IsMultipleAllowed(kTestRepeatableChild));
    }

    TEST_F(ComponentRequirementTest, SetsAreSortedWithoutDuplicates)
    {
        const ComponentRequirementDeclaration declarations[] = {
            { "TestNeedsNeedsTransform", "TestNeedsTransform" },
            { "TestNeedsNeedsTransform", "Transform" },
            { "Component", "TestRepeatable" },   // binds every component class
            { "TestNeedsNeedsTransform", "Transform" },
        };
        // The count must match the array above. The null list with length 0 means that no class is
        // declared repeatable.
        BuildComponentRequirementTables(declarations, 4, nullptr, 0);
        const RequiredComponentSet& required = GetRequiredComponents(kTestNeedsNeedsTransform);
        // A vector comparison is used because it would show a wrong order or a repeated entry.
        // Transform is declared twice but expected once, and the third entry comes from the
        // declaration on Component. The expected order is by ascending class ID.
        EXPECT_EQ(std::vector<int32_t>(required.begin(), required.end()),
                  (std::vector<int32_t> { ClassID(Transform), kTestNeedsTransform, kTestRepeatable }));
        EXPECT_EQ(Required(ClassID(Transform)), std::set<int32_t> { kTestRepeatable });
        EXPECT_EQ(Required(kTestAbstractPart), std::set<int32_t> { kTestRepeatable });   // abstract classes too
    }

    TEST_F(ComponentRequirementTest, LookupsBuildOnceAndLeaveEmptyEntries)
    {
        EXPECT_FALSE(AreComponentRequirementTablesBuilt());
        // The answer is false, but the question alone is enough to build both tables.
        EXPECT_FALSE(IsMultipleAllowed(ClassID(Transform)));
        EXPECT_TRUE(AreComponentRequirementTablesBuilt());

        const size_t entries = GetRequiredComponentsEntryCount();
        EXPECT_TRUE(GetRequiredComponents(9998).empty());
        // Asking for an unknown ID stores an empty entry, so the count grows by one. The second
        // lookup finds that entry, and the count stays at entries + 1.
        EXPECT_EQ(GetRequiredComponentsEntryCount(), entries + 1);
        EXPECT_TRUE(GetRequiredComponents(9998).empty());
        EXPECT_EQ(GetRequiredComponentsEntryCount(), entries + 1);

        // Once built, queries read what is there: tables built from other declarations stay.
        InstallTestComponentTables();
        // The engine's declarations give MeshRenderer a Transform. The empty result shows that the
        // test tables replaced them and that a lookup does not build the engine's tables again.
        EXPECT_TRUE(GetRequiredComponents(ClassID(MeshRenderer)).empty());
        EXPECT_EQ(Required(kTestNeedsTransform), std::set<int32_t> { ClassID(Transform) });
    }
}
