/*
 * Checks a transform hierarchy by building small trees of game objects, changing poses and links,
 * and comparing the results with slow, plain calculations kept beside the tests. One set of
 * helpers multiplies local matrices and compares within a tolerance; another repeats the position
 * walks in scalar form and compares bit for bit. The fixture registers a message callback that
 * appends to a global list, so tests about notifications clear that list just before the change
 * they examine. It also destroys the listed root objects after a test, so a test that makes a
 * child into a root has to keep that list in step. Many tests are tables of named cases run in
 * order on the same objects, where a row starts from the state the previous row left.
 */
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Test components of this class handle "OnTransformChanged" and record its flags.
    constexpr int kListenerClass = ClassID(Animation);

    // One received message. The equality operator lets whole vectors be compared, so a test checks
    // the order and the number of messages along with their contents.
    struct ChangeRecord
    {
        int32_t transformID;   // the Transform of the receiving game object
        int flags;
        bool operator==(const ChangeRecord& other) const { return transformID == other.transformID && flags == other.flags; }
    };
    // Global because the message callback is a plain function with no access to the fixture. It
    // outlives a test, so SetUp empties it, and tests clear it again once their objects are built.
    std::vector<ChangeRecord> g_Changes;

    // The cast is unchecked: the callback is registered for kListenerClass, whose receivers are
    // components. The result of QueryComponent is used without a null check, so a listener must
    // sit on a game object that has a Transform, as Node arranges.
    void RecordChange(Object* receiver, int, MessageData& data)
    {
        Component& component = static_cast<Component&>(*receiver);
        g_Changes.push_back({ component.GetGameObject().QueryComponent<Transform>()->GetInstanceID(), static_cast<int>(data.data) });
    }

    // Reference world matrix: the plain product of the local TRS matrices from the root down.
    Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        Matrix4x4f out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                // Summing in double means an element is rounded to float once, at the end, which
                // keeps the reference matrix closer to the exact product than float sums would be.
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += static_cast<double>(a.Get(r, k)) * b.Get(k, c);
                out.Get(r, c) = static_cast<float>(sum);
            }
        return out;
    }
    // Uses nothing but local poses and father links, so neither cached matrices nor kept positions
    // can influence the reference.
    Matrix4x4f ReferenceLocalToWorld(Transform* transform)
    {
        Matrix4x4f world = Matrix4x4f::identity;
        for (Transform* t = transform; t != nullptr; t = t->GetParent())
        {
            Matrix4x4f local;
            local.SetTRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
            // The walk goes upwards, so the ancestor's matrix has to be the left factor. For a
            // child C under a root R, the first round gives C and the second R * C. Swapping the
            // factors would apply the root's pose first.
            world = Multiply(local, world);
        }
        return world;
    }

    ::testing::AssertionResult Near(const Matrix4x4f& expected, const Matrix4x4f& actual, float epsilon = 1e-3F)
    {
        if (CompareMatricesApproximately(expected, actual, epsilon))
            return ::testing::AssertionSuccess();
        std::string text;
        // The failure text pairs the elements in the matrix's own index order, which puts the
        // translation at 12 to 14, the elements the world matrix test reads as a position.
        for (int i = 0; i < 16; ++i)
            text += std::to_string(expected[i]) + "/" + std::to_string(actual[i]) + " ";
        return ::testing::AssertionFailure() << "expected/actual: " << text;
    }
    ::testing::AssertionResult Near(const Vector3f& expected, const Vector3f& actual, float epsilon = 1e-3F)
    {
        // A NaN on either side makes its comparison false, so it ends in the failure branch
        // instead of passing unnoticed.
        if (std::fabs(expected.x - actual.x) < epsilon && std::fabs(expected.y - actual.y) < epsilon && std::fabs(expected.z - actual.z) < epsilon)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got ("
                                             << actual.x << ", " << actual.y << ", " << actual.z << ")";
    }

    // Gives a unit quaternion, because the axis is normalised before it is scaled by the sine of
    // the half angle. For axis (0, 1, 0) and 0.7 radians, y is sin(0.35), about 0.343, and w is
    // cos(0.35), about 0.939. An axis of length zero has no direction and must not be passed.
    Quaternionf AxisAngle(Vector3f axis, float radians)
    {
        axis = Normalize(axis) * std::sin(radians * 0.5F);
        return Quaternionf(axis.x, axis.y, axis.z, std::cos(radians * 0.5F));
    }

    struct Pose
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };

    class TransformTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            GetMessageHandler().Initialize();   // message numbers as the engine gives them
            // The callback is registered with an int parameter, which is why RecordChange can read
            // the flags out of the message's data field.
            RegisterMessageCallback(kListenerClass, kOnTransformChanged, &RecordChange, kIntMessageParameter);
            GetMessageHandler().InheritHandlers();
            g_Changes.clear();
        }
        void TearDown() override
        {
            // Children go with their root, so only roots are listed here. An object that is listed
            // while it also hangs under another listed root would be reached twice.
            for (GameObject* gameObject : m_Roots)
                DestroyHierarchy(gameObject);
        }

        // A game object with a Transform, under parent (a new root when null), deleted after the test.
        Transform* Node(const char* name, Transform* parent = nullptr, bool listens = false)
        {
            GameObject* gameObject = NewGameObjectWithTransform(name, parent != nullptr ? parent->GetGameObjectPtr() : nullptr);
            // Ownership is decided by the parent at creation. Later calls to SetParent do not
            // update m_Roots; the test that makes such a change has to do it.
            if (parent == nullptr)
                m_Roots.push_back(gameObject);
            // The listener is added after the object has been created and linked, so it is not
            // there to record anything sent during those steps.
            if (listens)
                gameObject->AddComponentInternal(NewTestComponent(kListenerClass));
            return gameObject->QueryComponent<Transform>();
        }
        // Goes through the public setters, one value at a time, so the pose takes the same path as
        // a change made by engine code, including the classification of the scale.
        Transform* Posed(const char* name, Transform* parent, const Pose& pose)
        {
            Transform* transform = Node(name, parent);
            transform->SetLocalPosition(pose.position);
            transform->SetLocalRotation(pose.rotation);
            transform->SetLocalScale(pose.scale);
            return transform;
        }
        // A chain of count transforms under parent; returns the deepest.
        Transform* Chain(int count, Transform* parent = nullptr)
        {
            // With a count of 0 the loop does not run and the parent itself is returned, which may
            // be null.
            Transform* t = parent;
            // The index sets both the name and the height: the link with i = 3 is called Link3 and
            // sits at y = 0.3. It restarts at 0 with each call, so links added one call at a time
            // are all named Link0 at y = 0.
            for (int i = 0; i < count; ++i)
                t = Posed(("Link" + std::to_string(i)).c_str(), t,
                          { Vector3f(0.5F, 0.1F * i, -0.2F), AxisAngle(Vector3f(1, 2, 3), 0.1F), Vector3f(1, 1, 1) });
            return t;
        }

        std::vector<GameObject*> m_Roots;
    };

    // The five scales cover different kinds: unit, uniform, non-uniform, uniform negative and a
    // single negative axis. None has a zero axis, so points can be carried to world space and
    // back. Tests pick poses by index, so a changed entry or order changes what those tests cover.
    const Pose kPoses[] = {
        { Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 1, 0), 0.7F), Vector3f(1, 1, 1) },
        { Vector3f(-4, 0.5F, 2), AxisAngle(Vector3f(1, 0, 1), -1.2F), Vector3f(2, 2, 2) },
        { Vector3f(0, -3, 1), AxisAngle(Vector3f(1, 1, 0), 2.0F), Vector3f(1, 3, 0.5F) },
        { Vector3f(2, 2, -1), AxisAngle(Vector3f(0, 0, 1), 0.3F), Vector3f(-1.5F, -1.5F, -1.5F) },
        { Vector3f(0.3F, 0, 0), AxisAngle(Vector3f(3, -1, 2), 1.0F), Vector3f(1, -2, 1) },
    };

    TEST_F(TransformTest, LocalTypeClassifiesTheScale)
    {
        struct Case { const char* name; Vector3f scale; int expected; };
        // The rows fix the tolerance from both sides: a difference of 0.00005 still counts as
        // equal, one of 0.0002 does not. The negative flag follows the number of negative axes:
        // one or three set it, two cancel out. Scale (-2, -2, -2) has equal axes but is expected
        // as non-uniform, so the uniform flag stands for a positive factor. A zero axis sets no
        // sign flag.
        const Case cases[] = {
            { "unit", Vector3f(1, 1, 1), 0 },
            { "unit within tolerance", Vector3f(1.00005F, 1, 1), 0 },
            { "uniform", Vector3f(2, 2, 2), kUniformScaleTransformType },
            { "uniform negative", Vector3f(-2, -2, -2), kNonUniformScaleTransformType | kNegativeScaleTransformType },
            { "non-uniform just beyond tolerance", Vector3f(2, 2, 2.0002F), kNonUniformScaleTransformType },
            { "non-uniform", Vector3f(1, 2, 3), kNonUniformScaleTransformType },
            { "one negative axis", Vector3f(1, -2, 3), kNonUniformScaleTransformType | kNegativeScaleTransformType },
            { "two negative axes", Vector3f(-1, -2, 3), kNonUniformScaleTransformType },
            { "zero axis", Vector3f(1, 0, 1), kNonUniformScaleTransformType },
        };
        Transform* transform = Node("Scaled");
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The same transform serves all rows, so old flags have to be replaced and not added
            // to. "two negative axes" follows "one negative axis" and must lose the negative flag
            // again.
            transform->SetLocalScale(c.scale);
            EXPECT_EQ(transform->GetLocalTransformType(), c.expected);
        }
    }

    TEST_F(TransformTest, WorldMatricesMatchTheProductOfTheLocalMatrices)
    {
        // Every permutation-ish chain of the poses: a tree with two branches under one root.
        Transform* root = Posed("Root", nullptr, kPoses[0]);
        // Filled in the order root, L1, R1, L2, R2 and so on up to R4, nine transforms in total.
        // The later index 3 is therefore L2.
        std::vector<Transform*> all { root };
        Transform* left = root;
        Transform* right = root;
        for (int i = 1; i < 5; ++i)
        {
            left = Posed(("L" + std::to_string(i)).c_str(), left, kPoses[i]);
            // The left branch takes poses 1, 2, 3, 4 going down and the right branch 4, 3, 2, 1,
            // because 5 - i runs backwards. Both orders matter since rotations and uneven scales
            // do not commute.
            right = Posed(("R" + std::to_string(i)).c_str(), right, kPoses[5 - i]);
            all.push_back(left);
            all.push_back(right);
        }

        // Captures the vector by reference, so it sees the reversed order later on. The reference
        // is worked out anew at each stage from the current local poses.
        auto checkAll = [&](const char* stage)
        {
            SCOPED_TRACE(stage);
            for (Transform* t : all)
            {
                SCOPED_TRACE(t->GetName());
                const Matrix4x4f reference = ReferenceLocalToWorld(t);
                EXPECT_TRUE(Near(reference, t->GetLocalToWorldMatrix()));
                // The first request must leave the matrix in the cache; the next line then
                // compares the cached copy, where a wrong store would show although the first
                // answer was right.
                EXPECT_TRUE(t->HasCachedMatrixInternal());
                EXPECT_TRUE(Near(reference, t->GetLocalToWorldMatrix()));   // from the cache
                const Vector3f point(0.3F, -1.0F, 2.0F);
                EXPECT_TRUE(Near(Vector3f(reference[12], reference[13], reference[14]), t->GetPosition()));
                EXPECT_TRUE(Near(reference.MultiplyPoint3(point), t->TransformPoint(point)));
                // The round trip needs an inverse for each axis on the way up to the root, so the
                // scales used in this test must stay away from zero.
                EXPECT_TRUE(Near(point, t->InverseTransformPoint(t->TransformPoint(point))));
                EXPECT_TRUE(Near(Multiply(t->GetWorldToLocalMatrix(), reference), Matrix4x4f::identity));
                // The renderers' split gives back the same world matrix.
                Matrix4x4f matrix, scaleMatrix;
                float uniformScale = 0.0F;
                // The returned type tells where the scale went. With the non-uniform flag the
                // scale sits in scaleMatrix, which belongs on the right of the product, and
                // uniformScale is 1. Otherwise scaleMatrix is the identity and the first matrix is
                // already the complete world matrix.
                const int bits = t->GetWorldMatrixAndScale(matrix, scaleMatrix, uniformScale);
                if (bits & kNonUniformScaleTransformType)
                {
                    EXPECT_EQ(uniformScale, 1.0F);
                    EXPECT_TRUE(Near(reference, Multiply(matrix, scaleMatrix)));
                }
                else
                {
                    EXPECT_TRUE(Near(Matrix4x4f::identity, scaleMatrix));
                    EXPECT_TRUE(Near(reference, matrix));
                }
            }
        };
        checkAll("first computation");
        // Moving the root invalidates everything below it.
        root->SetPosition(Vector3f(10, -5, 2));
        // The caches are dropped at the time of the write and not when a matrix is next requested,
        // so the flag can be checked before any read. The root loses its own cache too.
        for (Transform* t : all)
            EXPECT_FALSE(t->HasCachedMatrixInternal());
        checkAll("after moving the root");
        all[3]->SetLocalScale(Vector3f(0.5F, 4, 1));   // a mid-chain change
        // A change affects what lies below it. L2 is under the root, so the root's matrix is still
        // valid and has to stay cached.
        EXPECT_TRUE(root->HasCachedMatrixInternal());
        checkAll("after a mid-chain scale");
        root->SetLocalRotation(AxisAngle(Vector3f(1, 1, 1), 2.5F));
        // Asked from the leaves first this time.
        std::reverse(all.begin(), all.end());
        // The first request now comes from R4, whose ancestors' matrices were dropped by the
        // rotation, so it has to work through the chain up to the root instead of building on a
        // parent that was asked before.
        checkAll("after rotating the root, leaves first");
    }

    // q * v * conjugate(q) through q's rotation matrix, one component at a time.
    Vector3f ScalarRotate(const Quaternionf& q, const Vector3f& v)
    {
        // For a quarter turn about z, q is (0, 0, 0.7071, 0.7071), so zz and wz are both 1 and (1,
        // 0, 0) becomes (0, 1, 0). The quaternion is not normalised: (0, 0, 0.5, 0.5) turns the
        // same vector into (0.5, 0.5, 0). The grouping of the terms matters, since another order
        // of float operations can round to other bits.
        const float x = q.x * 2.0F, y = q.y * 2.0F, z = q.z * 2.0F;
        const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
        const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
        const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
        return Vector3f((1.0F - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                        (xy + wz) * v.x + (1.0F - (xx + zz)) * v.y + (yz - wx) * v.z,
                        (xz - wy) * v.x + (yz + wx) * v.y + (1.0F - (xx + yy)) * v.z);
    }

    // The scalar form of the world-position walk: rotate(scale(position)) + parent position, one
    // ancestor at a time, from the local rotations as they are now. GetPosition must give
    // exactly these bits.
    Vector3f ScalarWorldPosition(Transform* transform)
    {
        // The starting point is the transform's own local position; its own rotation and scale
        // have no part in where it stands. With local position (1, 0, 0) under a root at (0, 3,
        // 0), scaled by (2, 1, 1) and turned a quarter about z, the scaled point (2, 0, 0) rotates
        // to (0, 2, 0) and ends at (0, 5, 0).
        Vector3f p = transform->GetLocalPosition();
        for (Transform* t = transform->GetParent(); t != nullptr; t = t->GetParent())
            p = ScalarRotate(t->GetLocalRotation(), Scale(p, t->GetLocalScale())) + t->GetLocalPosition();
        return p;
    }

    // The scalar form of InverseTransformPoint: from the root down, subtract the position, rotate
    // by the conjugate, divide by the scale (0 for an axis of scale up to 1e-5 in size).
    Vector3f ScalarInverseTransformPoint(Transform* transform, const Vector3f& point)
    {
        // The recursion goes to the root first, so the point is already in the parent's space when
        // this level's own pose is undone. Unlike ScalarWorldPosition, this includes the pose of
        // the transform itself.
        Vector3f local = transform->GetParent() != nullptr ? ScalarInverseTransformPoint(transform->GetParent(), point) : point;
        local = ScalarRotate(Conjugate(transform->GetLocalRotation()), local - transform->GetLocalPosition());
        // A scale within the unit tolerance has type 0 and is skipped, even if an axis is 1.00005.
        // Otherwise the code multiplies by the reciprocal, which can round differently from a
        // direct division. An axis of 2e-5 gives a factor of about 50000, while one of exactly
        // 1e-5F fails the strict comparison and gives 0.
        if (transform->GetLocalTransformType() != kNoScaleTransformType)
            for (int i = 0; i < 3; ++i)
                local[i] *= std::fabs(transform->GetLocalScale()[i]) > 1e-5F ? 1.0F / transform->GetLocalScale()[i] : 0.0F;
        return local;
    }

    ::testing::AssertionResult SameBits(const Vector3f& expected, const Vector3f& actual)
    {
        // Comparing the bytes is stricter than operator== on floats: 0.0 and -0.0 count as
        // different, and a NaN matches a NaN with the same bits.
        if (std::memcmp(&expected, &actual, sizeof(Vector3f)) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got ("
                                             << actual.x << ", " << actual.y << ", " << actual.z << ")";
    }

    TEST_F(TransformTest, WorldPositionIsBitForBitTheScalarWalk)
    {
        struct Case
        {
            const char* name;
            int depth;
        };
        // The depth counts the transform itself, so 1 is a root without ancestors, where the walk
        // has nothing to add.
        const Case cases[] = { { "root", 1 }, { "child", 2 }, { "five levels", 5 }, { "thirty levels", 30 } };
        for (const Case& each : cases)
        {
            SCOPED_TRACE(each.name);
            Transform* t = nullptr;
            // The first round passes a null parent and creates a root. The poses repeat after five
            // levels, so the chain of thirty uses each of them six times, negative and uneven
            // scales included.
            for (int i = 0; i < each.depth; ++i)
                t = Posed(("Bit" + std::to_string(i)).c_str(), t, kPoses[i % 5]);
            EXPECT_TRUE(SameBits(ScalarWorldPosition(t), t->GetPosition()));

            // Setting the world position stores the parent's InverseTransformPoint, which is the
            // scalar form's bits too.
            const Vector3f target(0.7F, -2.5F, 3.25F);
            // Has to be compared before SetPosition below, because the result depends on the
            // position of t itself, which that call replaces.
            EXPECT_TRUE(SameBits(ScalarInverseTransformPoint(t, target), t->InverseTransformPoint(target)));
            // What should be stored is the target seen from the parent, so the parent's inverse is
            // used and not that of t. A root has no parent space and should store the target
            // unchanged.
            const Vector3f local = t->GetParent() != nullptr ? ScalarInverseTransformPoint(t->GetParent(), target) : target;
            t->SetPosition(target);
            EXPECT_TRUE(SameBits(local, t->GetLocalPosition()));
        }
    }

    // The inverse steps of SetPosition and InverseTransformPoint on lanes, under a parent of each
    // kind of scale: axes at, around and beyond the 1e-5 cut, zero, negative, and a unit scale
    // within the tolerance (type 0, so not divided by). Each must give the scalar form's bits,
    // below a root (the direct write) and one level deeper (the full path).
    TEST_F(TransformTest, InverseStepsKeepTheScalarBitsForEveryScale)
    {
        struct Case { const char* name; Vector3f scale; };
        // The axes of 1e-5 do not exceed the cut, so their coordinates become 0, while 2e-5 is
        // still inverted. Both signs appear since the cut goes by absolute size. The last row must
        // behave as if its scale were exactly 1.
        const Case cases[] = {
            { "zero axis", Vector3f(0, 2, 3) },
            { "at the cut", Vector3f(1e-5F, -1e-5F, 4) },
            { "just beyond the cut", Vector3f(2e-5F, -2e-5F, 0.25F) },
            { "negative", Vector3f(-3, -0.5F, -7) },
            { "unit within tolerance", Vector3f(1.00005F, 1, 0.99999F) },
        };
        const Vector3f target(0.7F, -2.5F, 3.25F);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The varied scale sits on the root, which makes it the direct parent of the child and
            // the grandparent of the grandchild. One row therefore runs both inverse paths over
            // the same scale.
            Transform* root = Posed("Scaled", nullptr, { Vector3f(1, -2, 0.5F), AxisAngle(Vector3f(1, 2, -1), 0.8F), c.scale });
            Transform* child = Posed("Child", root, kPoses[2]);
            Transform* grandchild = Posed("Grandchild", child, kPoses[4]);
            child->SetPosition(target);
            EXPECT_TRUE(SameBits(ScalarInverseTransformPoint(root, target), child->GetLocalPosition()));
            // The position is compared with the scalar walk and not with the target. Under a zero
            // axis the target's coordinate along that axis is lost, so the child cannot be
            // expected to land there.
            EXPECT_TRUE(SameBits(ScalarWorldPosition(child), child->GetPosition()));
            grandchild->SetPosition(target);
            // The expected value may be computed after the write, because moving the grandchild
            // changes no pose from the child upwards.
            EXPECT_TRUE(SameBits(ScalarInverseTransformPoint(child, target), grandchild->GetLocalPosition()));
            EXPECT_TRUE(SameBits(ScalarInverseTransformPoint(grandchild, target), grandchild->InverseTransformPoint(target)));
        }
    }

    // The walks read each ancestor's rotation matrix kept beside its rotation: every way the
    // rotation changes (setters, the silent one, a reset, a repair, a read from data, a
    // re-parenting) must reach what the walk of a child and InverseTransformPoint give.
    TEST_F(TransformTest, EveryRotationChangeReachesTheWalks)
    {
        Transform* top = Posed("Top", nullptr, kPoses[1]);
        Transform* other = Posed("Other", nullptr, kPoses[3]);
        Transform* parent = Posed("Parent", top, kPoses[2]);
        Transform* child = Posed("Child", parent, kPoses[0]);
        const Quaternionf turn = AxisAngle(Vector3f(2, -1, 0.5F), 0.9F);

        dynamic_array<uint8_t> saved;
        // Saved before any row runs, so it holds the rotation of pose 2. Data written with this
        // flag carries no father or children, so reading it back later leaves the links as they
        // are.
        WriteObjectToVector(*parent, saved, kTransferCopySerializedData);

        struct Case { const char* name; std::function<void()> change; };
        // The rows share one parent and run from top to bottom, each starting with what the row
        // before left behind. A row that is moved or added must still change the rotation at its
        // place, or the check in the loop fails.
        const Case cases[] = {
            { "local rotation", [&] { parent->SetLocalRotation(turn); } },
            { "world rotation", [&] { parent->SetRotation(turn); } },
            { "unnormalised", [&] { parent->SetRotationUnnormalized(Quaternionf(0.2F, 0.4F, -0.1F, 1.5F)); } },
            { "euler angles", [&] { parent->SetLocalEulerAngles(Vector3f(30, -45, 120)); } },
            { "rotate around", [&] { parent->RotateAround(Vector3f(0, 1, 1), 0.4F); } },
            { "rotate around local", [&] { parent->RotateAroundLocal(Vector3f(1, 0, 0), -1.1F); } },
            { "position and rotation", [&] { parent->SetPositionAndRotation(Vector3f(1, 1, 1), Conjugate(turn)); } },
            { "both, unnormalised", [&] { parent->SetPositionAndRotationUnnormalized(Vector3f(0, 2, 0), Quaternionf(0, 0, 0.5F, 0.5F)); } },
            { "silently", [&] { parent->SetPositionAndRotationSilently(Vector3f(-1, 0, 3), turn * turn); } },
            { "consistency repair", [&] {
                 // The argument has length 5, and this setter keeps the length, so
                 // CheckConsistency runs on a rotation that is not of unit length.
                 parent->SetRotationUnnormalized(Quaternionf(0, 3, 0, 4));
                 parent->CheckConsistency();
             } },
            { "read from data", [&] {
                 // Sets a different rotation first, so that the read is what brings the saved one
                 // back and does not merely write the same value again.
                 parent->SetLocalRotation(turn);
                 ReadObjectFromVector(*parent, saved, kTransferCopySerializedData);
             } },
            { "re-parented keeping the world pose", [&] { parent->SetParent(other, Transform::kWorldPositionStays); } },
            { "reset", [&] { parent->Reset(); } },
        };
        const Vector3f target(-1.5F, 0.25F, 4.0F);
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            // A copy is needed here: the getter's result has its address taken further down, so it
            // refers to the stored rotation, and a reference would show the new value.
            const Quaternionf before = parent->GetLocalRotation();
            test.change();
            EXPECT_NE(std::memcmp(&before, &parent->GetLocalRotation(), sizeof(Quaternionf)), 0) << "the case changes nothing";
            // The position of the child depends on the parent's rotation but not on the child's
            // own. The inverse in the next line passes through both.
            EXPECT_TRUE(SameBits(ScalarWorldPosition(child), child->GetPosition()));
            EXPECT_TRUE(SameBits(ScalarInverseTransformPoint(child, target), child->InverseTransformPoint(target)));
        }
    }

    // A world position once read is kept until a pose or a link is written: each write below, on
    // an ancestor, made after the child's position was read, must reach the child's next read.
    TEST_F(TransformTest, AKeptWorldPositionNeverOutlivesAWrite)
    {
        Transform* top = Posed("Top", nullptr, kPoses[1]);
        Transform* other = Posed("Other", nullptr, kPoses[3]);
        Transform* parent = Posed("Parent", top, kPoses[2]);
        Transform* child = Posed("Child", parent, kPoses[0]);
        const float nan = std::numeric_limits<float>::quiet_NaN();

        dynamic_array<uint8_t> saved;
        // Holds the pose without the links, so the later row that reads it back moves the parent
        // but leaves it where it is in the hierarchy.
        WriteObjectToVector(*parent, saved, kTransferCopySerializedData);

        struct Case { const char* name; std::function<void()> change; };
        // The rows also depend on their order for the links: the parent goes from top to other,
        // then becomes a root, and is linked to top again. The last row resets top and can move
        // the child only because of that.
        const Case cases[] = {
            { "local position above", [&] { top->SetLocalPosition(Vector3f(4, -3, 2)); } },
            { "world position", [&] { parent->SetPosition(Vector3f(-2, 5, 1)); } },
            { "local scale above", [&] { top->SetLocalScale(Vector3f(2, 0.5F, 3)); } },
            { "world rotation and scale", [&] { parent->SetWorldRotationAndScale(Matrix3x3f::identity); } },
            { "position and rotation", [&] { parent->SetPositionAndRotation(Vector3f(1, 1, 1), kPoses[4].rotation); } },
            { "silently", [&] { parent->SetPositionAndRotationSilently(Vector3f(-1, 0, 3), kPoses[1].rotation); } },
            { "re-parented keeping the local pose", [&] { parent->SetParent(other, 0); } },
            { "link written directly", [&] {
                 // Removes the entry from the old parent's list before clearing the father link,
                 // so that neither side still refers to the other. SetParent is bypassed here on
                 // purpose, as the lower-level link write must put an end to kept positions too.
                 parent->RemoveFromParentChildren();
                 parent->SetParentInternal(nullptr);
             } },
            { "linked again", [&] { parent->SetParent(top, 0); } },
            { "read from data", [&] {
                 parent->SetLocalPosition(Vector3f(7, 7, 7));
                 // This read makes the child keep a position again after the setter. Without it
                 // the setter alone would already have made the kept value outdated, and the read
                 // from data would prove nothing.
                 child->GetPosition();
                 ReadObjectFromVector(*parent, saved, kTransferCopySerializedData);
             } },
            { "consistency repair", [&] {
                 parent->SetLocalPosition(Vector3f(nan, 1, 2));
                 // The child now keeps a position derived from the NaN. The repair replaces the
                 // NaN in the parent, and the child's next read has to follow.
                 child->GetPosition();
                 parent->CheckConsistency();
             } },
            { "reset above", [&] { top->Reset(); } },
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            // Serves two purposes: it records the old value and makes sure that a kept position
            // exists when the change is made.
            const Vector3f before = child->GetPosition();
            test.change();
            const Vector3f expected = ScalarWorldPosition(child);
            // Guards the row itself. If the change did not move the child, an outdated kept
            // position would equal the right answer and pass.
            EXPECT_NE(std::memcmp(&before, &expected, sizeof(Vector3f)), 0) << "the case moves nothing";
            EXPECT_TRUE(SameBits(expected, child->GetPosition()));
            // The first read had to compute the position afresh; the second may return what that
            // read kept, so a wrong value stored by it would show here.
            EXPECT_TRUE(SameBits(expected, child->GetPosition())) << "the second read";
        }
    }

    // Poses written on another thread (a loading thread's case) reach the main thread's next read
    // of a position it kept, and that thread's own reads, before and after its writes, are the
    // walk's: in alternation with the main thread's writes and reads, several times over.
    TEST_F(TransformTest, PoseWritesOnAnotherThreadReachEveryRead)
    {
        Transform* top = Posed("Top", nullptr, kPoses[1]);
        Transform* parent = Posed("Parent", top, kPoses[2]);
        Transform* child = Posed("Child", parent, kPoses[0]);
        for (int step = 0; step < 8; ++step)
        {
            SCOPED_TRACE(step);
            const Vector3f kept = child->GetPosition();   // kept by the main thread
            // A plain bool is enough, since the main thread looks at it after join(), which orders
            // the other thread's writes before that read. The result is carried out this way and
            // checked on the main thread.
            bool otherReadsMatched = true;
            std::thread other([&] {
                // Runs from 1 to 8 over the steps, so the first step also moves something: top
                // goes to (1, -1, 0.5) and the parent's x scale becomes 1.1.
                const float offset = static_cast<float>(step + 1);
                // The first read happens before this thread has written anything, at a moment when
                // the main thread has just kept a position for the same child.
                otherReadsMatched = SameBits(ScalarWorldPosition(child), child->GetPosition());
                top->SetLocalPosition(Vector3f(offset, -offset, 0.5F * offset));
                otherReadsMatched = otherReadsMatched && SameBits(ScalarWorldPosition(child), child->GetPosition());
                parent->SetLocalScale(Vector3f(1.0F + 0.1F * offset, 1.0F, 2.0F));
                otherReadsMatched = otherReadsMatched && SameBits(ScalarWorldPosition(child), child->GetPosition());
            });
            // Joining before the main thread goes on means that the two threads take turns. The
            // poses themselves are never read and written at the same time here.
            other.join();
            EXPECT_TRUE(otherReadsMatched);
            const Vector3f expected = ScalarWorldPosition(child);
            EXPECT_NE(std::memcmp(&kept, &expected, sizeof(Vector3f)), 0) << "the other thread moved nothing";
            EXPECT_TRUE(SameBits(expected, child->GetPosition()));
            // The main thread's own write after the other thread's.
            child->GetPosition();
            // The read just above made the main thread keep a position, so its own write has to
            // replace that one even though the latest writes before it came from elsewhere.
            parent->SetLocalPosition(Vector3f(0.25F * static_cast<float>(step), 1.0F, -1.0F));
            EXPECT_TRUE(SameBits(ScalarWorldPosition(child), child->GetPosition())) << "after the main thread's write";
        }
    }

    // The pose stamp holds while nothing is written and comes back as a number never handed out
    // before after a write of any kind, on this thread or another; writers on other threads racing
    // (which take stamps too) with a reader that takes stamps never leave it answering one it has
    // seen before a write.
    TEST_F(TransformTest, ThePoseStampIsNewAfterEveryWriteAndNeverRepeats)
    {
        Transform* parent = Posed("Parent", nullptr, kPoses[1]);
        Transform* child = Posed("Child", parent, kPoses[2]);
        struct Case { const char* name; std::function<void()> write; };
        // Covers writes to a pose, to a link and through raw addresses, where the caller has to
        // report the change with LocalPosesWrittenDirectly. The father link row leaves the child
        // as a root, but later rows compare stamps alone and do not need the link.
        const Case cases[] = {
            { "local position", [&] { child->SetLocalPosition(Vector3f(1, 2, 3)); } },
            { "world position written directly", [&] { child->SetPosition(Vector3f(-1, 0, 4)); } },
            { "local scale", [&] { parent->SetLocalScale(Vector3f(2, 1, 1)); } },
            { "father link", [&] { child->SetParent(nullptr); } },
            { "poses written through their addresses", [&] { Transform::LocalPosesWrittenDirectly(); } },
            { "on another thread", [&] { std::thread([&] { parent->SetLocalPosition(Vector3f(0, 9, 0)); }).join(); } },
        };
        // Gathers the stamps of earlier rows, so a new stamp is compared with the whole sequence
        // and not merely with the one before it.
        std::set<uint64_t> handedOut;
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            const uint64_t before = Transform::GetPoseStamp();
            EXPECT_EQ(before, Transform::GetPoseStamp()) << "nothing written between";
            child->GetPosition();
            EXPECT_EQ(before, Transform::GetPoseStamp()) << "a read writes nothing";
            // The stamp goes into the set before the write, so a write that leaves it unchanged is
            // caught as well. The stamp taken afterwards is added by the next row, which reads the
            // same number as its starting value.
            handedOut.insert(before);
            test.write();
            const uint64_t after = Transform::GetPoseStamp();
            EXPECT_EQ(handedOut.count(after), 0U) << after << " was handed out before";
            EXPECT_EQ(after, Transform::GetPoseStamp());
        }

        // Set by the main thread once it has seen enough changes; the writer tests it before each
        // round.
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            for (int i = 0; !stop.load(); ++i)
            {
                // The writer alone changes poses during the race. The main thread does nothing but
                // read stamps until the writer has been joined.
                parent->SetLocalPosition(Vector3f(static_cast<float>(i), 0, 0));
                if (i % 2 == 0)
                    Transform::GetPoseStamp();   // a number from this thread's share
            }
        });
        // The stamps this thread reads follow the order in which they were stored, and no number
        // is stored twice: one that has given way to another never comes back.
        std::set<uint64_t> left;
        uint64_t current = Transform::GetPoseStamp();
        int repeats = 0;
        // Until the writer has been seen at work a good many times, however the threads are run.
        for (int i = 0; i < 20000 || left.size() < 50; ++i)
        {
            const uint64_t stamp = Transform::GetPoseStamp();
            // An unchanged stamp means that no newer one has been seen, which is allowed and says
            // nothing about repeats.
            if (stamp == current)
                continue;
            // The set holds stamps that have already been replaced. For the sequence 5, 9, 5 it
            // contains 5 when 9 is current, so the return of 5 is counted as a repeat.
            repeats += static_cast<int>(left.count(stamp));
            left.insert(current);
            current = stamp;
        }
        // Has to come before join(), since the writer's loop ends on nothing else. Repeats are
        // counted and checked after the join, so a failure cannot leave the test while the thread
        // is still running.
        stop.store(true);
        writer.join();
        EXPECT_EQ(repeats, 0);
    }

    TEST_F(TransformTest, ChainTypeCarriesTheNegativeParityAndNonUniformScale)
    {
        struct Case { const char* name; Vector3f parent, child; int expected; };
        // The flags describe the whole chain and not just the child: a unit child under a parent
        // scaled by 2 reports uniform. Negative scales work by parity, so a negative axis on both
        // levels clears the flag but leaves non-uniform set. Once one level is non-uniform, the
        // uniform flag is not reported beside it.
        const Case cases[] = {
            { "plain", Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0 },
            { "uniform parent", Vector3f(2, 2, 2), Vector3f(1, 1, 1), kUniformScaleTransformType },
            { "one negative", Vector3f(1, 1, 1), Vector3f(1, -1, 1), kNonUniformScaleTransformType | kNegativeScaleTransformType },
            { "two negatives cancel", Vector3f(-1, 1, 1), Vector3f(1, -1, 1), kNonUniformScaleTransformType },
            { "uniform under non-uniform", Vector3f(1, 2, 3), Vector3f(2, 2, 2), kNonUniformScaleTransformType },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Transform* parent = Posed("P", nullptr, { Vector3f::zero, Quaternionf::identity, c.parent });
            Transform* child = Posed("C", parent, { Vector3f::zero, Quaternionf::identity, c.child });
            Matrix4x4f matrix;
            // The three getters reach the type in different calls and have to agree on it exactly,
            // with no extra bits.
            EXPECT_EQ(child->GetLocalToWorldMatrix(matrix), c.expected);
            Vector3f position;
            Quaternionf rotation;
            EXPECT_EQ(child->GetPositionAndRotation(position, rotation), c.expected);
            Matrix4x4f scaleMatrix;
            float uniformScale;
            EXPECT_EQ(child->GetWorldMatrixAndScale(matrix, scaleMatrix, uniformScale), c.expected);
        }
    }

    TEST_F(TransformTest, DeepChainsCacheTheDeepestThirtyTwoTransforms)
    {
        std::vector<Transform*> chain;
        Transform* t = nullptr;
        for (int i = 0; i < 40; ++i)
        {
            // Adds one link at a time so that the test can hold on to each level. The first call
            // passes null and creates the root.
            t = Chain(1, t);
            chain.push_back(t);
        }
        // A single request at the deepest level has to fill the caches; the checks below look at
        // what this one call left behind.
        const Matrix4x4f world = chain.back()->GetLocalToWorldMatrix();
        // The tolerance is ten times wider than the default because float rounding adds up over
        // forty levels.
        EXPECT_TRUE(Near(ReferenceLocalToWorld(chain.back()), world, 1e-2F));
        for (int i = 0; i < 40; ++i)
        {
            SCOPED_TRACE(i);
            // Of the forty transforms, indexes 8 to 39 are the deepest 32. The eight above them
            // still took part in the result but were not stored.
            EXPECT_EQ(chain[i]->HasCachedMatrixInternal(), i >= 8);
        }
        // The ones above are computed on request and agree.
        EXPECT_TRUE(Near(ReferenceLocalToWorld(chain[3]), chain[3]->GetLocalToWorldMatrix(), 1e-2F));
        EXPECT_TRUE(Near(ReferenceLocalToWorld(chain[8]), chain[8]->GetLocalToWorldMatrix(), 1e-2F));
    }

    TEST_F(TransformTest, ChangesReachTheSubtreeWithTheirFlags)
    {
        // All three levels have a listener, so the expected lists show how far a change spreads as
        // well as which flags arrive.
        Transform* root = Node("Root", nullptr, true);
        Transform* child = Node("Child", root, true);
        Transform* grandchild = Node("Grandchild", child, true);
        const int32_t r = root->GetInstanceID(), c = child->GetInstanceID(), g = grandchild->GetInstanceID();

        struct Case { const char* name; std::function<void()> change; std::vector<ChangeRecord> expected; };
        // A rotation sends 2 to the transform itself but 3 to those below, because turning an
        // ancestor also moves them. A changed scale sends 11 and a new parent with the local pose
        // kept sends 43, which is 11 with 0x20 added. Keeping the world pose gives four rounds:
        // rotation, position, scale and finally the link itself. An axis of length 0.001 is too
        // short to rotate about, so nothing is sent. One row detaches the child and the last row
        // attaches it again.
        const Case cases[] = {
            { "position", [&] { root->SetPosition(Vector3f(1, 0, 0)); }, { { r, 1 }, { c, 1 }, { g, 1 } } },
            { "local position", [&] { root->SetLocalPosition(Vector3f(2, 0, 0)); }, { { r, 1 }, { c, 1 }, { g, 1 } } },
            { "rotation", [&] { root->SetRotation(AxisAngle(Vector3f(0, 1, 0), 1)); }, { { r, 2 }, { c, 3 }, { g, 3 } } },
            { "euler", [&] { child->SetLocalEulerAngles(Vector3f(0, 90, 0)); }, { { c, 2 }, { g, 3 } } },
            { "scale", [&] { root->SetLocalScale(Vector3f(2, 2, 2)); }, { { r, 11 }, { c, 11 }, { g, 11 } } },
            { "both", [&] { child->SetPositionAndRotation(Vector3f(0, 1, 0), Quaternionf::identity); }, { { c, 3 }, { g, 3 } } },
            { "silent", [&] { child->SetPositionAndRotationSilently(Vector3f(0, 2, 0), Quaternionf::identity); }, {} },
            { "short axis", [&] { child->RotateAroundLocal(Vector3f(0.001F, 0, 0), 1); }, {} },
            { "rotate around", [&] { child->RotateAround(Vector3f(0, 0, 1), 1); }, { { c, 2 }, { g, 3 } } },
            { "re-parent keeping the local pose", [&] { child->SetParent(nullptr, 0); },
              { { c, 43 }, { g, 43 } } },
            { "re-parent keeping the world pose", [&] { child->SetParent(root, Transform::kWorldPositionStays); },
              { { c, 2 }, { g, 3 }, { c, 1 }, { g, 1 }, { c, 11 }, { g, 11 }, { c, 0x20 }, { g, 0x21 } } },
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            // Drops the messages of the previous row, and for the first row whatever building the
            // tree produced.
            g_Changes.clear();
            test.change();
            EXPECT_EQ(g_Changes, test.expected);
        }
    }

    TEST_F(TransformTest, SilentSetterKeepsCachesAndOnlyTheTransformsOwnPoseChanges)
    {
        Transform* root = Posed("Root", nullptr, kPoses[1]);
        Transform* child = Posed("Child", root, kPoses[2]);
        // Fills the cache that the silent setter is expected to leave alone.
        const Matrix4x4f before = child->GetLocalToWorldMatrix();
        child->SetPositionAndRotationSilently(Vector3f(5, 5, 5), AxisAngle(Vector3f(0, 0, 1), 0.5F));
        EXPECT_TRUE(child->HasCachedMatrixInternal());
        EXPECT_TRUE(Near(before, child->GetLocalToWorldMatrix()));   // stale by design until the next real set
        // The position comes from the poses and not from the cached matrix, so it is already the
        // new one while the matrix still shows the old.
        EXPECT_TRUE(Near(Vector3f(5, 5, 5), child->GetPosition()));
        // Passes the same values as the silent call. The ordinary setter must still drop the
        // cached matrix, even though the stored pose hardly changes.
        child->SetPositionAndRotation(Vector3f(5, 5, 5), AxisAngle(Vector3f(0, 0, 1), 0.5F));
        EXPECT_TRUE(Near(ReferenceLocalToWorld(child), child->GetLocalToWorldMatrix()));
    }

    TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOnlyWhenAsked)
    {
        Transform* from = Posed("From", nullptr, kPoses[1]);   // uniform scale: the pose can be kept exactly
        // Both parents are scaled uniformly, so the world pose can be written as position,
        // rotation and scale under either. From a factor of 2 to one of 0.5, the moved transform's
        // local scale has to go from 1 to 4.
        Transform* to = Posed("To", nullptr, { Vector3f(3, -1, 2), AxisAngle(Vector3f(1, 0, 0), 0.8F), Vector3f(0.5F, 0.5F, 0.5F) });
        Transform* moved = Posed("Moved", from, kPoses[0]);
        Transform* below = Posed("Below", moved, kPoses[2]);

        const Matrix4x4f world = moved->GetLocalToWorldMatrix();
        const Matrix4x4f belowWorld = below->GetLocalToWorldMatrix();
        ASSERT_TRUE(moved->SetParent(to, Transform::kWorldPositionStays));
        EXPECT_EQ(to->GetChild(0), moved);
        EXPECT_EQ(from->GetChildrenCount(), 0);
        EXPECT_TRUE(Near(world, moved->GetLocalToWorldMatrix()));
        // The transform below keeps its local pose, so its world matrix stays the same only if the
        // moved one is placed correctly, scale included.
        EXPECT_TRUE(Near(belowWorld, below->GetLocalToWorldMatrix()));

        // To a root with the world pose.
        ASSERT_TRUE(moved->SetParent(nullptr, Transform::kWorldPositionStays));
        EXPECT_EQ(moved->GetParent(), nullptr);
        EXPECT_TRUE(Near(world, moved->GetLocalToWorldMatrix()));
        // As a root, the moved object is no longer reached through its old parent, so it has to be
        // listed for TearDown.
        m_Roots.push_back(moved->GetGameObjectPtr());

        // Without the option the local pose stays and the world matrix follows the new parent.
        const Vector3f localPosition = moved->GetLocalPosition();
        ASSERT_TRUE(moved->SetParent(to, 0));
        // It hangs under another listed root again and is destroyed with it, so the entry added
        // above has to go.
        m_Roots.pop_back();
        // Exact comparison is right here, because the local position should not have been
        // recomputed.
        EXPECT_EQ(moved->GetLocalPosition(), localPosition);
        EXPECT_TRUE(Near(ReferenceLocalToWorld(below), below->GetLocalToWorldMatrix()));

        // Cycles are refused and change nothing.
        EXPECT_FALSE(to->SetParent(below));
        EXPECT_FALSE(moved->SetParent(moved));
        EXPECT_EQ(to->GetParent(), nullptr);
        EXPECT_EQ(below->GetParent(), moved);
        EXPECT_EQ(moved->GetChildrenCount(), 1);
        EXPECT_EQ(to->GetRoot().GetInstanceID(), to->GetInstanceID());
        EXPECT_EQ(&below->GetRoot(), to);
        // The depth counts the ancestors: to has 0, moved has 1 and below has 2.
        EXPECT_EQ(below->GetHierarchyDepth(), 2);
    }

    TEST_F(TransformTest, PoseSettersAndTheirThresholds)
    {
        Transform* parent = Posed("Parent", nullptr, { Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 1, 1), 0.9F), Vector3f(1, 1, 1) });
        Transform* t = Node("T", parent);
        // Flattens the y axis for the inverse check further down. The rotation checks in between
        // are not affected by scale.
        parent->SetLocalScale(Vector3f(2, 0, 1));

        // The length is about 1.4e-6, too short to normalise in a meaningful way, so the identity
        // is stored in its place. The next call shows the ordinary case, where length 3 is divided
        // out.
        t->SetLocalRotation(Quaternionf(1e-6F, 0, 0, 1e-6F));
        EXPECT_EQ(t->GetLocalRotation(), Quaternionf::identity);
        t->SetLocalRotation(Quaternionf(0, 0, 0, 3));
        EXPECT_EQ(t->GetLocalRotation(), Quaternionf::identity);

        // Unnormalised: the length of the argument survives (rotations compose without renormalising).
        t->SetRotationUnnormalized(Quaternionf(0, 0, 0, 2));
        // The parent's rotation has unit length, so the factor 2 appears unchanged in both the
        // local and the world rotation.
        EXPECT_NEAR(Magnitude(t->GetLocalRotation()), 2.0F, 1e-4F);
        EXPECT_NEAR(Magnitude(t->GetRotation()), 2.0F, 1e-4F);
        const Quaternionf wanted = AxisAngle(Vector3f(1, 0, 0), 0.4F);
        t->SetRotation(wanted);
        const Quaternionf world = t->GetRotation();
        // A quaternion and its negative describe the same rotation, so the sign of the dot product
        // is dropped.
        EXPECT_NEAR(std::fabs(Dot(world, wanted)), 1.0F, 1e-4F);

        // A zero scale axis maps to 0, not infinity.
        const Vector3f local = parent->InverseTransformPoint(Vector3f(4, -2, 7));
        EXPECT_EQ(local.y, 0.0F);
        EXPECT_TRUE(std::isfinite(local.x) && std::isfinite(local.z));

        // World positions survive the zero-free axes.
        parent->SetLocalScale(Vector3f(2, 3, 1));
        // With y restored to 3, each axis has an inverse and the world position can be reached.
        // Under the earlier zero it would have been lost along that axis.
        t->SetPosition(Vector3f(-1, 4, 2));
        EXPECT_TRUE(Near(Vector3f(-1, 4, 2), t->GetPosition()));
        // Moves the transform so that its local point (1, 0, 0) falls on the world origin; the
        // first argument is the world target.
        t->AlignLocalPointTo(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
        EXPECT_TRUE(Near(Vector3f(0, 0, 0), t->TransformPoint(Vector3f(1, 0, 0))));

        // Euler angles in degrees round-trip.
        t->SetLocalEulerAngles(Vector3f(30, 45, 60));
        EXPECT_TRUE(Near(Vector3f(30, 45, 60), t->GetLocalEulerAngles(), 1e-2F));

        // Directions ignore scale.
        EXPECT_TRUE(Near(Vector3f(0, 0, 1), t->InverseTransformDirection(t->TransformDirection(Vector3f(0, 0, 1)))));
        // The parent is still scaled by (2, 3, 1), yet the vector keeps its length of 5.
        EXPECT_NEAR(Magnitude(t->TransformDirection(Vector3f(0, 5, 0))), 5.0F, 1e-4F);

        // World rotation and scale can be set back from a matrix.
        t->SetLocalRotation(Quaternionf::identity);
        // With both rotations at identity the scales can be divided axis by axis. A world scale of
        // (4, 6, 5) under a parent scale of (2, 3, 1) gives the local scale (2, 2, 5).
        parent->SetLocalRotation(Quaternionf::identity);
        t->SetLocalScale(Vector3f(1, 1, 1));
        Matrix3x3f target;
        target.SetScale(Vector3f(4, 6, 5));
        t->SetWorldRotationAndScale(target);
        EXPECT_TRUE(Near(Vector3f(2, 2, 5), t->GetLocalScale()));
        EXPECT_TRUE(Near(Vector3f(4, 6, 5), t->GetWorldScaleLossy()));
    }

    TEST_F(TransformTest, PathSearchFollowsNamesFathersAndRoots)
    {
        Transform* root = Node("Root");
        // Two children share the name A so that the search has a wrong first choice. Only a2 gets
        // a child C, and the second root AB has a name that starts with A.
        Transform* a1 = Node("A", root);
        Transform* a2 = Node("A", root);
        Transform* b = Node("B", root);
        Transform* c = Node("C", a2);   // only below the second A
        Transform* ab = Node("AB");
        // The search from the scene's roots looks at active objects, so both trees are switched on
        // before it is used.
        for (Transform* t : { root, ab })
            t->GetGameObject().SetActiveRecursively(true);
        (void)a1;

        struct Case { const char* name; Transform* from; const char* path; Transform* expected; };
        // For "A/C" the search enters a1, finds no C there and goes on with the next A. A path
        // with a leading slash starts at the roots whatever transform it is called on, and there A
        // is no match since it is a child. Only a complete ".." step leads to the father, so ".B"
        // is looked up as an ordinary name.
        const Case cases[] = {
            { "child", root, "B", b },
            { "first of two with the name", root, "A", a1 },
            { "second tried when the first fails", root, "A/C", c },
            { "father", c, "..", a2 },
            { "sibling through the father", a1, "../B", b },
            { "no father above a root", root, "../B", nullptr },
            { "dotted names are names", root, ".B", nullptr },
            { "missing", root, "D", nullptr },
            { "partial name", root, "Bx", nullptr },
            { "absolute", b, "/Root/A/C", c },
            { "absolute root only", b, "/Root", root },
            { "absolute does not match a child", root, "/A", nullptr },
            { "prefix of a root name", root, "/A", nullptr },
            { "other root", root, "/AB", ab },
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            EXPECT_EQ(test.from->FindChildByPath(test.path), test.expected);
        }
        // Called without a starting transform, so a path without a leading slash can begin with
        // the name of a root.
        EXPECT_EQ(FindTransformByPath("Root/B"), b);
        EXPECT_EQ(FindTransformByPath("A"), a1);   // a relative search from the active objects
        EXPECT_EQ(FindTransformByPath("/A"), nullptr);
        EXPECT_EQ(FindTransformByPath("/"), nullptr);

        // An inactive result is not found.
        b->GetGameObject().Deactivate();
        EXPECT_EQ(FindTransformByPath("Root/B"), nullptr);
    }

    TEST_F(TransformTest, PathSearchStopsAtTheDepthLimit)
    {
        // Each "../" nests one call; a very long path of them is cut off rather than recursing on.
        Transform* root = Node("Root");
        Transform* child = Node("Child", root);
        std::string path;
        // A pair of steps goes down to Child and back up, so the long path would end at the child
        // if it were followed to the end. The null result therefore comes from the depth limit;
        // the short path of the same form below still succeeds.
        for (int i = 0; i < 2100; ++i)
            path += "Child/../";
        path += "Child";
        EXPECT_EQ(root->FindChildByPath(path.c_str()), nullptr);
        EXPECT_EQ(root->FindChildByPath("Child/../Child"), child);
    }

    TEST_F(TransformTest, ConsistencyCheckRepairsPoseAndHierarchy)
    {
        Transform* root = Node("Root");
        Transform* kept = Node("Kept", root);
        Transform* other = Node("Other");
        Transform* stranger = Node("Stranger", other);

        // A child listed here that belongs to another parent, a child that cannot be loaded.
        Transform::TransformList& children = root->GetChildrenInternal();
        LazyObjectReference<Transform> entry;
        // The stranger's father link still points to other, so this entry contradicts it.
        entry.SetObject(stranger);
        children.push_back(entry);
        // No object exists under this ID, so the entry stays in the list but cannot be turned into
        // a transform.
        entry.SetInstanceID(-999998);
        children.push_back(entry);
        // A father that does not list its child.
        Transform* orphan = Node("Orphan", root);
        // Creating the orphan put it at the end of the list, behind the two bad entries, so
        // pop_back removes exactly its entry. Its father link stays.
        root->GetChildrenInternal().pop_back();

        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        kept->SetLocalPosition(Vector3f(nan, 1, inf));
        kept->SetLocalScale(Vector3f(1, -inf, 2));
        // The unnormalised setter is used to get the NaN past normalisation and into the stored
        // rotation.
        kept->SetRotationUnnormalized(Quaternionf(nan, 0, 0, 2));

        // Starts right before the checks, so the messages counted below are those the checks
        // produced.
        LogCapture capture;
        kept->CheckConsistency();
        orphan->CheckConsistency();
        root->CheckConsistency();

        // Position and scale are repaired one component at a time: the bad ones become 0 and the
        // others keep their values. A rotation cannot be mended that way, so one NaN replaces it
        // as a whole with the identity.
        EXPECT_EQ(kept->GetLocalPosition(), Vector3f(0, 1, 0));
        EXPECT_EQ(kept->GetLocalScale(), Vector3f(1, 0, 2));
        EXPECT_EQ(kept->GetLocalRotation(), Quaternionf::identity);
        ASSERT_EQ(root->GetChildrenCount(), 2);
        // The two bad entries are gone, kept stays first and the orphan is listed after it.
        EXPECT_EQ(root->GetChild(0), kept);
        EXPECT_EQ(root->GetChild(1), orphan);
        EXPECT_EQ(capture.CountContaining("CheckConsistency: Transform child can't be loaded"), 1u);
        EXPECT_EQ(capture.CountContaining("CheckConsistency: Transform child has another parent"), 1u);
        // Removing the stray entry from the root must not disturb the stranger's place under its
        // real parent.
        EXPECT_EQ(other->GetChild(0), stranger);
    }

    // ---- Serialized form ----------------------------------------------------------------------

    TEST_F(TransformTest, SerializedFormRoundTripsAndDescribesItsLayout)
    {
        Transform* root = Node("Root");
        Transform* child = Posed("Child", root, kPoses[4]);
        Transform* grandchild = Node("Grandchild", child);

        dynamic_array<uint8_t> data;
        WriteObjectToVector(*child, data, 0);
        TransferTest::StreamBuilder stream;
        // A reference is written as two integers, here the instance ID followed by 0.
        stream.I32(child->GetGameObject().GetInstanceID()).I32(0);
        const Pose& pose = kPoses[4];
        stream.F32(pose.rotation.x).F32(pose.rotation.y).F32(pose.rotation.z).F32(pose.rotation.w);
        // Rotation comes first, then position, then scale, so the loop lists the vectors in that
        // order.
        for (const Vector3f& v : { pose.position, pose.scale })
            stream.F32(v.x).F32(v.y).F32(v.z);
        // The number of children, one reference per child and then the father. With the parts
        // above this makes 8 + 16 + 24 + 4 + 8 + 8 = 68 bytes.
        stream.I32(1).I32(grandchild->GetInstanceID()).I32(0).I32(root->GetInstanceID()).I32(0);
        const TransferTest::Bytes expected = stream.Get();
        EXPECT_TRUE(TransferTest::SameBytes(expected, TransferTest::ToBytes(data)));

        // Created with instance ID 0 and not linked to the tree, so reading into it cannot disturb
        // the objects that the data came from.
        Transform* copy = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*copy, data, 0);
        EXPECT_EQ(copy->GetLocalPosition(), pose.position);
        EXPECT_EQ(copy->GetLocalRotation(), kPoses[4].rotation);
        EXPECT_EQ(copy->GetLocalScale(), pose.scale);
        // The scale of pose 4 is (1, -2, 1). The type is not part of the stream, so it has to be
        // worked out again after reading.
        EXPECT_EQ(copy->GetLocalTransformType(), kNonUniformScaleTransformType | kNegativeScaleTransformType);
        ASSERT_EQ(copy->GetChildrenCount(), 1);
        // Has to come before GetChild, which looks the object up. Reading alone stores the ID and
        // does not require the child to exist yet.
        EXPECT_FALSE(copy->GetChildrenInternal()[0].IsResolved());
        EXPECT_EQ(copy->GetChild(0), grandchild);
        EXPECT_EQ(copy->GetParent(), root);
        // The copy is in no hierarchy that TearDown destroys, so it is deleted here.
        DeleteObjectImmediate(copy);

        // Copying data between objects leaves the hierarchy out.
        dynamic_array<uint8_t> copyData;
        WriteObjectToVector(*child, copyData, kTransferCopySerializedData);
        // Five integers are left out: the child count, the two of the child reference and the two
        // of the father. The 8 bytes are the game object reference. From 68 bytes this leaves 40,
        // the ten floats of the pose.
        EXPECT_EQ(copyData.size(), expected.size() - 5 * 4 - 8);

        TypeTree tree;
        GenerateTypeTree(*child, tree, 0);
        struct Field { const char* path; const char* type; uint32_t meta; };
        const Field fields[] = {
            { "m_LocalRotation", "Quaternionf", 2048 | kTransferMetaVectorNode },
            { "m_LocalRotation.w", "float", 2048 },
            { "m_LocalPosition", "Vector3f", 2048 | kTransferMetaVectorNode },
            { "m_LocalScale", "Vector3f", 2048 | kTransferMetaVectorNode },
            { "m_Children", "vector", 65601 },
            { "m_Children.Array.data", "PPtr<Transform>", 65601 },
            { "m_Children.Array.data.m_FileID", "SInt32", 1 },
            { "m_Father", "PPtr<Transform>", 65537 },
            { "m_Father.m_PathID", "SInt32", 65537 },
        };
        for (const Field& field : fields)
        {
            SCOPED_TRACE(field.path);
            const TypeTree* node = FindTypeTreeNodeByPath(tree, field.path);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->m_Type, field.type);
            // The expected value is used as a mask: its bits must be present, and further bits in
            // the node are allowed.
            EXPECT_EQ(node->m_MetaFlag & field.meta, field.meta);
        }
        TypeTree copyTree;
        GenerateTypeTree(*child, copyTree, kTransferCopySerializedData);
        EXPECT_EQ(FindTypeTreeNodeByPath(copyTree, "m_Children"), nullptr);
        EXPECT_EQ(FindTypeTreeNodeByPath(copyTree, "m_Father"), nullptr);
    }

    // Records the references a remap pass visits and answers fixed replacements.
    class RecordingRemapper : public GenerateIDFunctor
    {
    public:
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
        {
            visited.push_back(instanceID);
            // Zero stands for no reference and stays zero. Other IDs are shifted by a fixed
            // amount, so 150 becomes -1850 and a test can tell the result from the original.
            return instanceID == 0 ? 0 : instanceID - 2000;
        }
        std::vector<int32_t> visited;
    };

    TEST_F(TransformTest, RemapVisitsTheGameObjectTheChildrenAndTheFather)
    {
        Transform* root = Node("Root");
        Transform* child = Node("Child", root);
        Transform* first = Node("First", child);
        Transform* second = Node("Second", child);
        GameObject* owner = child->GetGameObjectPtr();
        RecordingRemapper remapper;
        RemapTransfer transfer(0, true);
        transfer.SetGenerateIDFunctor(&remapper);
        child->TransferRemapPPtr(transfer);
        // The order is part of the check: the game object, the children as they are listed, then
        // the father, which is also their order in the serialized form.
        EXPECT_EQ(remapper.visited, (std::vector<int32_t> { owner->GetInstanceID(), first->GetInstanceID(),
                                                              second->GetInstanceID(), root->GetInstanceID() }));
        // Written back as unresolved IDs.
        EXPECT_EQ(child->GetChildrenInternal()[1].GetInstanceID(), second->GetInstanceID() - 2000);
        // Put the hierarchy back for the clean-up.
        child->GetChildrenInternal()[0].SetObject(first);
        // The pass replaced the father and game object references as well as the children, so all
        // four are restored before TearDown walks down from the root.
        child->GetChildrenInternal()[1].SetObject(second);
        child->SetParentInternal(root);
        child->SetGameObjectInternal(owner);
    }

    TEST_F(TransformTest, AfterLoadAndResetInvalidateAndNotify)
    {
        // Only the root has a listener, so the lists below hold one record per notification,
        // although the child is affected too.
        Transform* root = Node("Root", nullptr, true);
        Transform* child = Posed("Child", root, kPoses[2]);
        child->GetLocalToWorldMatrix();
        g_Changes.clear();
        root->AfterLoad(kAfterLoadFromDisk);
        // The child had a cached matrix from the request above; loading the root has to drop it,
        // since the root's pose may have changed underneath it.
        EXPECT_FALSE(child->HasCachedMatrixInternal());
        // A load from disk drops the caches without sending a message, while a load from code does
        // send one.
        EXPECT_TRUE(g_Changes.empty());
        root->AfterLoad(kAfterLoadFromCode);
        EXPECT_EQ(g_Changes, (std::vector<ChangeRecord> { { root->GetInstanceID(), 11 } }));
        g_Changes.clear();
        root->Reset();
        EXPECT_EQ(g_Changes, (std::vector<ChangeRecord> { { root->GetInstanceID(), 43 } }));
        EXPECT_EQ(root->GetLocalScale(), Vector3f(1, 1, 1));
    }

    TEST_F(TransformTest, MessagesReachTheWholeHierarchyDepthFirst)
    {
        Transform* root = Node("Root", nullptr, true);
        Transform* a = Node("A", root, true);
        Transform* a1 = Node("A1", a, true);
        Transform* b = Node("B", root, true);
        g_Changes.clear();
        MessageData data;
        data.SetInt(7);
        root->SendMessageToHierarchy(kOnTransformChanged, data);
        // A1 comes before B, so a subtree is finished before the next sibling starts. Going level
        // by level would give root, A, B, A1.
        EXPECT_EQ(g_Changes, (std::vector<ChangeRecord> {
            { root->GetInstanceID(), 7 }, { a->GetInstanceID(), 7 }, { a1->GetInstanceID(), 7 }, { b->GetInstanceID(), 7 } }));
    }
}
