// The external force list: one root made on first request, elements in link order, destruction
// that unlinks every element and lets a later request start afresh, a clean exit with sources
// still linked; the sources' pulsing strength and their transform's position and forward axis.
#include "Runtime/Shaders/ExternalForceSource.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
// Drives the process-wide external force list and the sources linked into it. SetUp drops whatever
// list exists, a case makes sources through NewSource and links their nodes by hand, and TearDown
// destroys the recorded sources before the list. m_Sources owns every source still in it, so a
// case that destroys a source itself or hands it to a game object must also take it out of
// m_Sources, or TearDown would delete it twice.
class ExternalForceSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        DestroyExternalForceList(); // whatever an earlier case left
    }
    void TearDown() override
    {
        for (ExternalForceSource* source : m_Sources)
            DeleteObjectWithLabel(source);
        DestroyExternalForceList();
    }
    ExternalForceSource& NewSource()
    {
        // The storage is taken under the same label the constructor is given, and the object is
        // built in place, so that DeleteObjectWithLabel can release it later.
        void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(ExternalForceSource));
        ExternalForceSource* source = new (memory) ExternalForceSource(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(source);
        m_Sources.push_back(source);
        return *source;
    }
    std::vector<ExternalForceSource*> m_Sources;
};

// Flattens the list into source pointers in iteration order, so one comparison checks both
// membership and order.
std::vector<ExternalForceSource*> Owners(ExternalForceList& list)
{
    std::vector<ExternalForceSource*> owners;
    for (ExternalForceNode& node : list)
        owners.push_back(node.owner);
    return owners;
}
} // namespace

TEST_F(ExternalForceSourceTest, TheFirstRequestMakesAnEmptyRootThatLaterRequestsReturn)
{
    ExternalForceList& list = GetExternalForceList();
    EXPECT_EQ(&GetExternalForceList(), &list);
    EXPECT_TRUE(list.empty());
    // The end position is the root element itself. The list is circular, so an empty root is its
    // own neighbour on both sides.
    ListElement* root = list.end().element();
    EXPECT_EQ(root->GetNext(), root);
    EXPECT_EQ(root->GetPrevious(), root);
    EXPECT_EQ(list.size(), 0);
}

TEST_F(ExternalForceSourceTest, ElementsStayInLinkOrderAndDestructionUnlinksThem)
{
    ExternalForceSource& a = NewSource();
    ExternalForceSource& b = NewSource();
    ExternalForceList& list = GetExternalForceList();
    list.push_back(a.GetListNode());
    list.push_back(b.GetListNode());
    EXPECT_EQ(Owners(list), (std::vector<ExternalForceSource*> {&a, &b}));

    DestroyExternalForceList();
    EXPECT_FALSE(a.GetListNode().IsInList());
    EXPECT_FALSE(b.GetListNode().IsInList());
    // A null neighbour tells an unlinked element from an empty root, which points at itself.
    EXPECT_EQ(a.GetListNode().GetNext(), nullptr);
    // Once more: nothing is held, nothing happens.
    DestroyExternalForceList();

    // A later request starts a new, empty list.
    ExternalForceList& fresh = GetExternalForceList();
    EXPECT_TRUE(fresh.empty());
    fresh.push_back(b.GetListNode());
    EXPECT_EQ(Owners(fresh), (std::vector<ExternalForceSource*> {&b}));
    // A source destroyed while linked leaves the list.
    DeleteObjectWithLabel(&b);
    // b was made last, so pop_back drops exactly its dangling pointer; a stays recorded for
    // TearDown.
    m_Sources.pop_back();
    EXPECT_TRUE(fresh.empty());
}

TEST_F(ExternalForceSourceTest, ExitWithALinkedSourceIsClean)
{
    // The statement runs in a child process, so this test's own list is untouched. std::exit runs
    // the static destructors while the source is still linked, and code 3 tells the intended exit
    // from a crash.
    EXPECT_EXIT(
        {
            GetExternalForceList().push_back(NewSource().GetListNode());
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(ExternalForceSourceTest, StrengthPulsesWithThreeCosines)
{
    struct Case
    {
        float strength, magnitude, frequency, seconds;
    };
    const Case cases[] = {
        {2.0f, 0.0f, 5.0f, 1.7f},   // no pulse: the base strength
        {2.0f, 1.0f, 5.0f, 0.0f},   // t = 0: all three cosines are 1
        {3.0f, 0.5f, 0.25f, 4.0f},
        {-1.5f, 2.0f, 1.3f, 12.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        ExternalForceSource& source = NewSource();
        source.m_Strength = c.strength;
        source.m_PulseMagnitude = c.magnitude;
        source.m_PulseFrequency = c.frequency;
        // The expectation is worked out in double. Third row: a = 4 * pi * 0.25 = pi, the cosines
        // are -1, 0.383 and 0.988, their sum 0.370 times 0.333 * 0.5 gives 0.062, and the strength
        // is 3 * 1.062 = 3.185.
        const double a = double(c.seconds) * 3.14159265358979 * c.frequency;
        const double expected = c.strength * ((std::cos(a) + std::cos(0.375 * a) + std::cos(0.05 * a)) * 0.333 * c.magnitude + 1.0);
        // The tolerance scales with the result; the small constant keeps it above zero when the
        // expected strength is near zero.
        EXPECT_NEAR(source.GetCurrentStrength(c.seconds), expected, 1e-4 * std::fabs(expected) + 1e-6);
    }
    ExternalForceSource& flat = NewSource();
    flat.m_Strength = 2.0f;
    flat.m_PulseMagnitude = 1.0f;
    flat.m_PulseFrequency = 5.0f;
    // The factor is 0.333, not a third, so the peak is 2 * 1.999 = 3.998 rather than 4.
    EXPECT_FLOAT_EQ(flat.GetCurrentStrength(0.0f), 2.0f * (3.0f * 0.333f + 1.0f));
}

TEST_F(ExternalForceSourceTest, PositionAndForwardAxisComeFromTheTransform)
{
    ExternalForceSource& loose = NewSource();
    // Without a game object there is no transform to ask, and both getters answer with zero
    // vectors.
    EXPECT_EQ(loose.GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(loose.GetForwardAxis(), Vector3f(0, 0, 0));

    GameObject& object = CreateGameObject("source", "Transform", nullptr);
    ExternalForceSource& source = NewSource();
    object.AddComponentInternal(&source);
    Transform& transform = *object.QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1, 2, 3));
    Quaternionf turn;
    EulerToQuaternion(turn, Vector3f(0, 3.14159265f / 2.0f, 0)); // 90 degrees about y
    transform.SetRotation(turn);
    EXPECT_EQ(source.GetPosition(), Vector3f(1, 2, 3));
    // The turned z axis.
    const Vector3f forward = source.GetForwardAxis();
    // Half pi is not exact in float, so the turned axis is compared with a tolerance, component by
    // component.
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    m_Sources.pop_back(); // the game object's destruction takes it
    DestroyGameObjectHierarchy(object);
}
