// The physics manager's settings: the five kit-held keys in their kit parameters (negated,
// squared, as they are) and back, the renamed bounce threshold, the solver iterations clamped on
// load, the layer matrix (only row min(i, j) counts), the default material without a resolvable
// asset, the scene re-created when a level leaves it empty (materials kept), and a kit that does
// not start: "Couldn't load physics" and every operation a no-op.
#include "Runtime/Dynamics/PhysicsManagerTestHooks.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Dynamics/PhysicsTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <cstring>

using namespace PhysicsTest;
using namespace TransferTest;

namespace
{
// The stored form with the given kit-held values and iteration count.
dynamic_array<uint8_t> StoredSettings(const float kitHeld[5], int iterations)
{
    // The fields are written by hand in the order the manager transfers them. A field added, moved
    // or resized there has to change here too, or each later value is read from the wrong bytes.
    StreamBuilder stream;
    stream.F32(0.0f).F32(-9.81f).F32(0.0f);   // m_Gravity
    stream.I32(0).I32(0);                      // m_DefaultMaterial
    for (int i = 0; i < 5; ++i)
        stream.F32(kitHeld[i]);
    stream.I32(iterations);
    stream.U8(1).Pad();                        // m_RaycastsHitTriggers, alignment
    // The layer matrix is stored as a row count followed by the rows. With all bits set, every
    // pair of layers collides.
    stream.I32(32);
    for (int i = 0; i < 32; ++i)
        stream.U32(0xFFFFFFFFu);
    return ToArray(stream.Get());
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PhysicsManagerTest : public PhysicsFixture
{
};

TEST_F(PhysicsManagerTest, KitHeldKeysGoToTheirParametersAndComeBack)
{
    // Five different values, so that two keys swapped on their way to the kit show up as a
    // mismatch.
    const float stored[5] = {3.0f, 0.5f, 0.25f, 11.0f, 0.02f};
    ReadObjectFromVector(Manager(), StoredSettings(stored, 6), 0);
    PhysicsKit& kit = *PhysicsManager::GetKit();
    EXPECT_FLOAT_EQ(kit.GetParameter(kPhysicsBounceThreshold), -3.0f);
    // The kit holds the squares of the sleep velocities: 0.5 becomes 0.25 here and 0.25 becomes
    // 0.0625 below.
    EXPECT_FLOAT_EQ(kit.GetParameter(kPhysicsDefaultSleepLinVelSquared), 0.25f);
    EXPECT_FLOAT_EQ(kit.GetParameter(kPhysicsDefaultSleepAngVelSquared), 0.0625f);
    EXPECT_FLOAT_EQ(kit.GetParameter(kPhysicsMaxAngularVelocity), 11.0f);
    EXPECT_FLOAT_EQ(kit.GetParameter(kPhysicsSkinWidth), 0.02f);
    // Writing reads them back from the kit: the same bytes.
    dynamic_array<uint8_t> written;
    WriteObjectToVector(Manager(), written, 0);
    // Writing has to undo each conversion: -3 is negated to 3, and the roots of 0.25 and 0.0625
    // are 0.5 and 0.25. These values convert without rounding, which is what makes a comparison
    // byte by byte possible. The 6 iterations lie inside the clamp and so come back unchanged too.
    EXPECT_TRUE(SameBytes(ToBytes(StoredSettings(stored, 6)), ToBytes(written)));
}

TEST_F(PhysicsManagerTest, TheOldBounceThresholdNameIsRegisteredAsARename)
{
    // The lookup goes from the present name to the set of names that older data may use, and gives
    // null when none is registered.
    const OldFieldNameSet* old = FindOldFieldNames("PhysicsManager", "m_BounceThreshold");
    ASSERT_NE(old, nullptr);
    bool found = false;
    for (const char* name : *old)
        found = found || std::strcmp(name, "m_BounceTreshold") == 0;
    EXPECT_TRUE(found);
}

TEST_F(PhysicsManagerTest, SolverIterationsAreClampedOnLoad)
{
    const float stored[5] = {2.0f, 0.15f, 0.14f, 7.0f, 0.01f};
    // The range is 1 to 100. Values at or beyond either end are included, so 0 and -5 both load as
    // 1, and 500 loads as 100.
    const struct
    {
        int stored;
        int loaded;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {6, 6}, {100, 100}, {500, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // One manager is loaded again and again, so each pass must replace the count that the pass
        // before left behind.
        ReadObjectFromVector(Manager(), StoredSettings(stored, c.stored), 0);
        EXPECT_EQ(Manager().GetSolverIterationCount(), c.loaded);
    }
}

TEST_F(PhysicsManagerTest, OnlyTheLowerRowOfALayerPairCounts)
{
    // Starts with every pair on, so each bit cleared below is the only reason for a pair to be
    // off.
    std::vector<uint32_t> rows(32, 0xFFFFFFFFu);
    rows[3] &= ~(1u << 9);   // row 3 says 3 and 9 do not collide
    rows[9] |= 1u << 3;      // row 9 says they do: not consulted
    rows[12] &= ~(1u << 4);  // row 12 says 12 and 4 do not: not consulted (row 4 says they do)
    Manager().SetLayerCollisionMatrix(rows);
    PhysicsScene& scene = *PhysicsManager::GetMainScene();
    // The scene must answer the same for either order of the two groups. Pair 3 and 9 follows row
    // 3, where bit 9 is clear; pair 4 and 12 follows row 4, which was left alone.
    EXPECT_FALSE(scene.GetGroupCollisionFlag(3, 9));
    EXPECT_FALSE(scene.GetGroupCollisionFlag(9, 3));
    EXPECT_TRUE(scene.GetGroupCollisionFlag(4, 12));
    EXPECT_TRUE(scene.GetGroupCollisionFlag(12, 4));
    EXPECT_TRUE(scene.GetGroupCollisionFlag(3, 3));
}

TEST_F(PhysicsManagerTest, AnUnresolvableDefaultMaterialLeavesTheDefaults)
{
    PhysicsScene& scene = *PhysicsManager::GetMainScene();
    PhysicsMaterialDesc other;
    other.dynamicFriction = 0.1f;
    other.restitution = 0.9f;
    // Material 0 is first given other values, so the defaults found below must have been put back
    // and cannot just have been left there.
    scene.SetMaterial(0, other);
    // No object is loaded under this ID, so resolving the material fails and the built-in values
    // have to be used.
    Manager().SetDefaultMaterialInstanceID(12345);
    Manager().ApplyDefaultMaterial();
    PhysicsMaterialDesc material;
    ASSERT_TRUE(scene.GetMaterial(0, material));
    EXPECT_FLOAT_EQ(material.dynamicFriction, 0.6f);
    EXPECT_FLOAT_EQ(material.staticFriction, 0.6f);
    EXPECT_FLOAT_EQ(material.restitution, 0.0f);
}

TEST_F(PhysicsManagerTest, AnEmptiedSceneIsMadeAgainWithItsMaterials)
{
    PhysicsScene* before = PhysicsManager::GetMainScene();
    PhysicsMaterialDesc bouncy;
    bouncy.dynamicFriction = 0.3f;
    bouncy.staticFriction = 0.4f;
    bouncy.restitution = 0.8f;
    // The index taken from the old scene is used on the new one further down: materials must be
    // copied in order to keep their indices.
    const int index = before->CreateMaterial(bouncy);
    const int count = before->GetMaterialCount();
    // Set on the scene alone: a new scene has every pair on again.
    before->SetGroupCollisionFlag(7, 8, false);

    // A body left in the scene keeps it.
    GameObject& kept = MakeObject("Kept", Vector3f(0.0f, 1.0f, 0.0f));
    AddCollider<BoxCollider>(kept);
    Manager().RecreateSceneIfEmpty();
    // One actor is enough to keep the scene, and the flag set on it shows that its state was not
    // reset either.
    EXPECT_EQ(PhysicsManager::GetMainScene(), before);
    EXPECT_FALSE(PhysicsManager::GetMainScene()->GetGroupCollisionFlag(7, 8));

    DestroyGameObjectHierarchy(kept);
    // The object was destroyed by hand, so the fixture's list of objects is emptied to match.
    m_Objects.clear();
    ASSERT_EQ(before->GetActorCount(), 0);
    Manager().RecreateSceneIfEmpty();
    PhysicsScene* after = PhysicsManager::GetMainScene();
    ASSERT_NE(after, nullptr);
    // This flag tells the two scenes apart. Comparing pointers would not do, because a new scene
    // may be allocated at the address of the one just released.
    EXPECT_TRUE(after->GetGroupCollisionFlag(7, 8));
    // An equal count means that the copied materials replaced the new scene's own default rather
    // than being added after it.
    EXPECT_EQ(after->GetMaterialCount(), count);
    PhysicsMaterialDesc material;
    ASSERT_TRUE(after->GetMaterial(index, material));
    EXPECT_FLOAT_EQ(material.dynamicFriction, 0.3f);
    EXPECT_FLOAT_EQ(material.staticFriction, 0.4f);
    EXPECT_FLOAT_EQ(material.restitution, 0.8f);
    EXPECT_FLOAT_EQ(after->GetGravity().y, -9.81f);
    // The new scene simulates: a body falls.
    GameObject& falling = MakeObject("Falling", Vector3f(0.0f, 10.0f, 0.0f));
    AddBody(falling);
    Steps(5);
    EXPECT_LT(PositionOf(falling).y, 10.0f);
}

TEST_F(PhysicsManagerTest, AKitThatDoesNotStartMakesEveryOperationANoOp)
{
    // Makes the next kit start fail. The switch is global, so it is turned off again straight
    // after the restart, before anything else can start a kit.
    SetPhysicsKitCreationFails(true);
    {
        LogCapture log;
        RestartPhysicsKitForTests();
        EXPECT_TRUE(log.Contains("Couldn't load physics"));
    }
    SetPhysicsKitCreationFails(false);
    EXPECT_EQ(PhysicsManager::GetKit(), nullptr);
    EXPECT_EQ(PhysicsManager::GetMainScene(), nullptr);

    // A second manager, created while there is no kit, so that construction and loading are
    // covered along with the calls below.
    PhysicsManager* manager = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID(PhysicsManager), 0, kMemBaseObject, kCreateObjectDefault));
    const float stored[5] = {3.0f, 0.5f, 0.25f, 11.0f, 0.02f};
    ReadObjectFromVector(*manager, StoredSettings(stored, 50), 0);
    // The stored 50 is within the allowed range, so the 6 is not a result of clamping: it is the
    // default, left in place because there is no kit.
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);   // stored only with a kit
    // These calls have no result to check. The test is that each returns without touching a null
    // kit or scene.
    manager->AfterLoad(kAfterLoadFromCode);
    manager->FixedUpdate();
    manager->InterpolateRigidbodies();
    manager->ResetInterpolations();
    manager->SimulateZeroStep();
    manager->SimulateClothScenes();
    manager->RecreateSceneIfEmpty();
    GameObject& object = MakeObject("NoKit", Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = AddBody(object);
    AddCollider<BoxCollider>(object);
    // The components are attached as usual but have no kit object behind them, so code that uses
    // GetActor or GetShape must expect null.
    EXPECT_EQ(body.GetActor(), nullptr);
    EXPECT_EQ(object.QueryComponent<Collider>()->GetShape(), nullptr);
    DeleteObjectWithLabel(manager);
    DestroyGameObjectHierarchy(object);
    m_Objects.clear();

    // The kit is shared by the whole process, so it is started again here for the tests that
    // follow. The fixture's manager then goes through AfterLoad against the new kit.
    RestartPhysicsKitForTests();
    EXPECT_NE(PhysicsManager::GetKit(), nullptr);
    Manager().AfterLoad(kAfterLoadFromCode);
}

TEST_F(PhysicsManagerTest, ANewManagerSetsItsKitParameters)
{
    PhysicsKit& kit = *PhysicsManager::GetKit();
    const struct
    {
        int parameter;
        float value;
    } cases[] = {{1, 0.01f}, {8, 1.0f}, {73, 0.01f}};
    // Sets each parameter to 5, which none of the cases expects, so that a value found later must
    // have been written by the new manager.
    for (const auto& c : cases)
        kit.SetParameter(c.parameter, 5.0f);
    // Creating the manager is all that happens here; no settings are loaded, so the parameters
    // must be set during construction.
    PhysicsManager* manager = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID(PhysicsManager), 0, kMemBaseObject, kCreateObjectDefault));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        EXPECT_FLOAT_EQ(kit.GetParameter(c.parameter), c.value);
    }
    DeleteObjectWithLabel(manager);
}

TEST_F(PhysicsManagerTest, TheKitsErrorsAreLoggedExceptCode206)
{
    LogCapture log;
    PhysicsErrorStream& errors = *PhysicsManager::GetKit()->GetErrorStream();
    // Code 206 is filtered by its number alone, before anything reaches the log.
    errors.ReportError(206, "dropped", "kit.cpp", 1);
    EXPECT_EQ(log.Count(), 0u);
    ConsoleCapture console;
    errors.ReportError(1, "reported", "kit.cpp", 2);
    // The file and line appear in the console text, while the log entry's message is just the
    // reported text.
    EXPECT_NE(console.Stop().find("(Filename: kit.cpp Line: 2)"), std::string::npos);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "reported");
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    // A refused call reaches the log through the stream.
    PhysicsManager::GetMainScene()->SetGravity(Vector3f(NAN, 0.0f, 0.0f));
    // Gravity with a NaN part is refused by the scene and reported under the name of the call, so
    // a single log line can be traced to its source.
    EXPECT_EQ(log.CountContaining("PhysicsScene::SetGravity"), 1u);
}

TEST_F(PhysicsManagerTest, SecondarySlotsFollowTheProcessorCountAndStayEmpty)
{
    const int slots = PhysicsManager::GetSecondarySceneSlotCount();
    EXPECT_GE(slots, 1);
    EXPECT_LE(slots, 32);
    // Simulating must not add slots: the count stays as it was, between 1 and 32.
    Manager().SimulateClothScenes();
    EXPECT_EQ(PhysicsManager::GetSecondarySceneSlotCount(), slots);
}
} // namespace
