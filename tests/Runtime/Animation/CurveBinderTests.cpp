/*
 * Checks how animation curve identities (path, class ID, attribute) are resolved to places in live
 * components. The fixture builds a three-level hierarchy, and Bind turns a list of identities into
 * a numbered set and hands it to the binder. The tests then read the results kept in the fixture's
 * fields: bound curves, material pairs, animated transforms and the mask. Several tests also write
 * through a bound address and read the value back from the component. The attribute parser and the
 * classification of type tree nodes are called directly, without a binding.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/Animation/Clips/CurveIdentity.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ClipTest;

namespace
{
    // Root (Transform, Animation, MeshRenderer) / Arm / Hand (Transform, MeshRenderer with two
    // materials).
    class CurveBinderTest : public ::testing::Test
    {
    protected:
        // Class setup has to come before the first object is created. The parenting then gives the
        // paths used below: "Arm" and "Arm/Hand" are relative to the root, and the root itself has
        // the empty path.
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            m_Root = &CreateGameObject("Root", "Transform", "Animation", "MeshRenderer", nullptr);
            m_Arm = &CreateGameObject("Arm", "Transform", nullptr);
            m_Hand = &CreateGameObject("Hand", "Transform", "MeshRenderer", nullptr);
            Arm().SetParent(&Root());
            Hand().SetParent(&Arm());
            // The binding tests address material indices 0 and 1 on this renderer, so it needs two
            // slots.
            HandRenderer().SetMaterialCount(2);
        }
        // Only the root is passed, since Arm and Hand hang below it. None of the three pointers
        // may be used afterwards.
        void TearDown() override { DestroyGameObjectHierarchy(*m_Root); }

        Transform& Root() { return *m_Root->QueryComponent<Transform>(); }
        Transform& Arm() { return *m_Arm->QueryComponent<Transform>(); }
        Transform& Hand() { return *m_Hand->QueryComponent<Transform>(); }
        Renderer& HandRenderer() { return *m_Hand->QueryComponent<Renderer>(); }
        Animation& RootAnimation() { return *m_Root->QueryComponent<Animation>(); }

        // The hash is worked out from the same three fields, so changing one of them on the
        // returned identity would leave its hash stale.
        static CurveIdentity Identity(const char* path, int classID, const char* attribute)
        {
            CurveIdentity identity;
            identity.path = path;
            identity.classID = classID;
            identity.attribute = attribute;
            identity.hash = CurveIdentityHash(identity.path, classID, identity.attribute);
            return identity;
        }
        // Binds the identities, numbered in order.
        void Bind(const std::vector<CurveIdentity>& identities)
        {
            // Clearing first restarts the numbering: each entry gets the set's size before it is
            // added, so three identities become 0, 1 and 2. The other fields are not cleared here,
            // so a second Bind in one test also shows that the binder replaces its earlier
            // results.
            m_Set.clear();
            for (const CurveIdentity& identity : identities)
                m_Set.emplace_back(identity, static_cast<int>(m_Set.size()));
            GetCurveBinder().BindCurves(m_Set, Root(), m_Bound, m_Pairs, m_Animated, m_Mask);
        }

        GameObject* m_Root = nullptr;
        GameObject* m_Arm = nullptr;
        GameObject* m_Hand = nullptr;
        // Both input and output: the binder takes out identities that do not bind and renumbers
        // the rest, so afterwards entry i belongs to m_Bound[i].
        CurveIdentitySet m_Set;
        std::vector<BoundCurve> m_Bound;
        // A material curve's target is an index into this list, not an address.
        MaterialPairList m_Pairs;
        std::vector<Transform*> m_Animated;
        // Starts with all bits set, so a test that expects 0 or a single bit passes only if the
        // binder has written the mask.
        int m_Mask = -1;
    };
}

TEST_F(CurveBinderTest, PositionOfAGrandchildBindsMarksAndSetsItsMaskBit)
{
    Bind({ Identity("Arm/Hand", ClassID(Transform), "m_LocalPosition") });
    ASSERT_EQ(1u, m_Bound.size());
    EXPECT_EQ(static_cast<uint32_t>(kBindTransformPosition), m_Bound[0].kind);
    // The target points straight at the transform's stored position, while targetObject names the
    // component that owns it.
    EXPECT_EQ(Hand().GetLocalPositionAddress(), m_Bound[0].target);
    EXPECT_EQ(&Hand(), m_Bound[0].targetObject);
    EXPECT_EQ(0u, m_Bound[0].activeStateMask);
    EXPECT_EQ(1u, Hand().GetTemporaryFlags());
    // Arm lies on the path to Hand but has no curve of its own, so it is not marked.
    EXPECT_EQ(0u, Arm().GetTemporaryFlags());
    EXPECT_EQ(kAnimatesPosition, m_Mask);
    EXPECT_EQ((std::vector<Transform*>{ &Hand() }), m_Animated);
}

TEST_F(CurveBinderTest, TransformKindsAndMaskBits)
{
    struct Case
    {
        const char* attribute;
        uint32_t kind;
        int mask;
    };
    const Case cases[] = {
        { "m_LocalPosition", kBindTransformPosition, kAnimatesPosition },
        { "m_LocalRotation", kBindTransformRotation, kAnimatesRotation },
        { "m_LocalScale", kBindTransformScale, kAnimatesScale },
        // Other Transform fields go through its type tree: one float of the position.
        { "m_LocalPosition.y", kBindFloat, kAnimatesPosition },
    };
    // The "m_LocalPosition.y" case must stay last: the write after the loop goes through the
    // m_Bound[0] it leaves behind and treats the target as one float. Each pass rebinds the same
    // hierarchy, and the exact mask comparison shows that no bit of an earlier case remains.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        Bind({ Identity("Arm", ClassID(Transform), c.attribute) });
        ASSERT_EQ(1u, m_Bound.size());
        EXPECT_EQ(c.kind, m_Bound[0].kind);
        EXPECT_EQ(c.mask, m_Mask);
    }
    // The field's address: writing through it moves the arm.
    *static_cast<float*>(m_Bound[0].target) = 2.5f;
    EXPECT_EQ(2.5f, Arm().GetLocalPosition().y);
}

TEST_F(CurveBinderTest, MaterialAttributesParse)
{
    // The columns after parses matter only where it is true; for rejected attributes they are
    // fillers.
    struct Case
    {
        const char* attribute;
        bool parses;
        int materialIndex;
        uint32_t subKind;
        int component;
        const char* property;
    };
    // Without a "[n]." prefix the index is 0, so "_Color.g" means material 0, component 1. The
    // suffixes r, g, b, a and x, y, z, w both count 0 to 3. Scale and offset share one such range:
    // scale takes 0 and 1, offset 2 and 3, so "_MainTex.ox" gives component 2.
    const Case cases[] = {
        { "[1]._Color.a", true, 1, kBindMaterialColor, 3, "_Color" },
        { "[1]._Color.r", true, 1, kBindMaterialColor, 0, "_Color" },
        { "_Color.g", true, 0, kBindMaterialColor, 1, "_Color" },
        { "_Color.b", true, 0, kBindMaterialColor, 2, "_Color" },
        { "_Vector.x", true, 0, kBindMaterialColor, 0, "_Vector" },
        { "_Vector.y", true, 0, kBindMaterialColor, 1, "_Vector" },
        { "_Vector.z", true, 0, kBindMaterialColor, 2, "_Vector" },
        { "_Vector.w", true, 0, kBindMaterialColor, 3, "_Vector" },
        { "_Shininess", true, 0, kBindMaterialFloat, 0, "_Shininess" },
        { "[12]._Shininess", true, 12, kBindMaterialFloat, 0, "_Shininess" },
        // More than one character beginning with 'r': the texture environment's float.
        { "_MainTex.rotation", true, 0, kBindMaterialTexEnvFloat, 0, "_MainTex" },
        { "_MainTex.sx", true, 0, kBindMaterialScaleOffset, 0, "_MainTex" },
        { "_MainTex.scale.y", true, 0, kBindMaterialScaleOffset, 1, "_MainTex" },
        { "_MainTex.ox", true, 0, kBindMaterialScaleOffset, 2, "_MainTex" },
        { "_MainTex.offset", true, 0, kBindMaterialScaleOffset, 3, "_MainTex" },
        { "[1", false, 0, 0, 0, "" },
        // An index below 0 or past an int names no material (the renderer would write before
        // its list).
        { "[-1]._Color.r", false, 0, 0, 0, "" },
        { "[99999999999]._Color.r", false, 0, 0, 0, "" },
        { "[1]_Color", false, 0, 0, 0, "" },
        { "_Color.q", false, 0, 0, 0, "" },
        { "_Color.", false, 0, 0, 0, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        // Starts at an index no valid attribute yields, so an expected 0 has to come from the
        // parser.
        int materialIndex = -1;
        uint32_t kind = 0;
        ASSERT_EQ(c.parses, CurveBinder::ParseMaterialAttribute(c.attribute, materialIndex, kind));
        if (!c.parses)
            continue;
        EXPECT_EQ(c.materialIndex, materialIndex);
        // One word holds the sub-kind, the component and the property ID, and each helper extracts
        // its own part. The property is compared by ID because the kind does not carry the name
        // itself.
        EXPECT_EQ(c.subKind, MaterialBindSubKind(kind));
        EXPECT_EQ(c.component, MaterialBindComponent(kind));
        EXPECT_EQ(Quelvar::PropertyName::Init(c.property), MaterialBindPropertyID(kind));
    }
}

// Pairs are listed in order of first use. The first two curves share material 1 of Hand, pair 0;
// "_Color.r" has no index and so opens pair 1 for material 0; the root's renderer opens pair 2,
// although its index is 1 again.
TEST_F(CurveBinderTest, MaterialCurvesOfOneRendererAndIndexShareAPair)
{
    Bind({ Identity("Arm/Hand", ClassID(Material), "[1]._Color.a"), Identity("Arm/Hand", ClassID(Material), "[1]._Color.r"),
           Identity("Arm/Hand", ClassID(Material), "_Color.r"), Identity("", ClassID(Material), "[1]._Color.r") });
    ASSERT_EQ(4u, m_Bound.size());
    Renderer& rootRenderer = *m_Root->QueryComponent<Renderer>();
    EXPECT_EQ((MaterialPairList{ { 1, &HandRenderer() }, { 0, &HandRenderer() }, { 1, &rootRenderer } }), m_Pairs);
    const intptr_t expectedPair[] = { 0, 0, 1, 2 };
    for (size_t i = 0; i < m_Bound.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The target is the pair's index cast to a pointer, so it must not be dereferenced. Index
        // 0 looks like a null pointer here and is still a valid binding.
        EXPECT_EQ(expectedPair[i], reinterpret_cast<intptr_t>(m_Bound[i].target));
        EXPECT_EQ(kBindMaterialColor, MaterialBindSubKind(m_Bound[i].kind));
    }
    EXPECT_EQ(3, MaterialBindComponent(m_Bound[0].kind));
    EXPECT_EQ(&HandRenderer(), m_Bound[0].targetObject);
    // Material curves mark no transform.
    EXPECT_TRUE(m_Animated.empty());
    EXPECT_EQ(0, m_Mask);
}

// m_WrapMode does not bind, so number 1 drops out: m_PlayAutomatically moves from 2 to 1 and
// m_LocalScale from 3 to 2. The survivors keep their order, which keeps the set and the bound
// array in step.
TEST_F(CurveBinderTest, FieldsBindByTheirTypeAndTheOthersAreRemovedAndRenumbered)
{
    Bind({ Identity("", ClassID(Animation), "m_UserAABB.m_Center.x"), Identity("", ClassID(Animation), "m_WrapMode"),
           Identity("", ClassID(Animation), "m_PlayAutomatically"), Identity("Arm", ClassID(Transform), "m_LocalScale") });
    ASSERT_EQ(3u, m_Bound.size());
    ASSERT_EQ(3u, m_Set.size());
    const char* const remaining[] = { "m_UserAABB.m_Center.x", "m_PlayAutomatically", "m_LocalScale" };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(remaining[i]);
        EXPECT_EQ(remaining[i], m_Set[i].first.attribute);
        EXPECT_EQ(i, m_Set[i].second);
    }
    EXPECT_EQ(static_cast<uint32_t>(kBindFloat), m_Bound[0].kind);
    EXPECT_EQ(static_cast<uint32_t>(kBindBool), m_Bound[1].kind);
    EXPECT_EQ(static_cast<uint32_t>(kBindTransformScale), m_Bound[2].kind);
    EXPECT_EQ(&RootAnimation(), m_Bound[0].targetObject);
    // The addresses are the component's own fields.
    *static_cast<float*>(m_Bound[0].target) = 4.0f;
    EXPECT_EQ(4.0f, RootAnimation().GetUserAABB().GetCenter().x);
    *static_cast<uint8_t*>(m_Bound[1].target) = 0;
    // A bool target is written as a single byte; a wider write would run over the fields next to
    // it.
    EXPECT_FALSE(RootAnimation().GetPlayAutomatically());
}

// Both transforms are marked, but only Arm is listed because Hand lies below it. Hand's curve
// comes first in the set, so the result does not depend on a parent being bound before its child.
TEST_F(CurveBinderTest, OnlyTheTopOfAnAnimatedHierarchyIsListed)
{
    Bind({ Identity("Arm/Hand", ClassID(Transform), "m_LocalRotation"), Identity("Arm", ClassID(Transform), "m_LocalScale") });
    EXPECT_EQ((std::vector<Transform*>{ &Arm() }), m_Animated);
    // The mask gathers the bits of all bound curves, including Hand's, which is not in the list.
    EXPECT_EQ(kAnimatesRotation | kAnimatesScale, m_Mask);
    EXPECT_EQ(1u, Arm().GetTemporaryFlags());
    EXPECT_EQ(1u, Hand().GetTemporaryFlags());
    EXPECT_EQ(0u, Root().GetTemporaryFlags());

    // A rebinding clears the old marks first.
    Bind({ Identity("", ClassID(Transform), "m_LocalPosition") });
    EXPECT_EQ((std::vector<Transform*>{ &Root() }), m_Animated);
    EXPECT_EQ(0u, Arm().GetTemporaryFlags());
    EXPECT_EQ(0u, Hand().GetTemporaryFlags());
}

TEST_F(CurveBinderTest, WhatDoesNotResolveStaysUnanimated)
{
    const CurveIdentity unresolved[] = {
        Identity("Arm/Finger", ClassID(Transform), "m_LocalPosition"),   // no such path
        Identity("Arm", ClassID(Material), "_Color.r"),                 // no renderer there
        Identity("", ClassID(Animation), "m_NoSuchField"),              // no such field
        Identity("", ClassID(Animation), "m_CullingType"),              // an int
        Identity("", ClassID(Transform), "m_Children"),                 // no value of a bindable type
        Identity("Arm/Hand", ClassID(Material), "[1"),                  // '[' without a later '.'
        Identity("Arm/Hand", ClassID(Material), "_Color.q"),            // no such component
    };
    for (const CurveIdentity& identity : unresolved)
    {
        SCOPED_TRACE(identity.path + " " + identity.attribute);
        // The failing identity sits between two that bind, so the test also shows that it does not
        // stop the binding: the material curve moves from number 2 to 1.
        Bind({ Identity("Arm", ClassID(Transform), "m_LocalPosition"), identity, Identity("Arm/Hand", ClassID(Material), "_Color.b") });
        ASSERT_EQ(2u, m_Bound.size());
        ASSERT_EQ(2u, m_Set.size());
        EXPECT_EQ(static_cast<uint32_t>(kBindTransformPosition), m_Bound[0].kind);
        EXPECT_EQ(kBindMaterialColor, MaterialBindSubKind(m_Bound[1].kind));
        EXPECT_EQ(1, m_Set[1].second);
        BoundCurve single;
        // Binding the same identity alone reports the failure by its return value, and the curve's
        // kind reads kUnbound.
        EXPECT_FALSE(GetCurveBinder().BindCurve(identity, Root(), single));
        EXPECT_EQ(static_cast<uint32_t>(kUnbound), single.kind);
    }
    // Nothing bound: an empty array.
    Bind({ unresolved[0] });
    // The last pass of the loop left two bound curves, so an empty result also means the old ones
    // were dropped.
    EXPECT_TRUE(m_Bound.empty());
    EXPECT_TRUE(m_Set.empty());
}

TEST(CurveBinderNodes, KindsOfTypeTreeNodes)
{
    struct Case
    {
        const char* type;
        uint32_t metaFlags;
        uint32_t kind;
    };
    // For UInt8 the bit 0x100 decides: 0x900 is 0x800 plus 0x100 and binds as a bool, while 0x800
    // alone does not. The types float and bool bind with no flags at all.
    const Case cases[] = {
        { "float", 0, kBindFloat },
        { "bool", 0, kBindBool },
        { "UInt8", 0x100, kBindBool },   // shown as a check box
        { "UInt8", 0x900, kBindBool },   // a script's bool field
        { "UInt8", 0x800, kUnbound },
        { "int", 0, kUnbound },
        { "double", 0, kUnbound },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.metaFlags));
        TypeTree node;
        node.m_Type = c.type;
        node.m_MetaFlag = c.metaFlags;
        EXPECT_EQ(c.kind, CurveBinder::BindKindOfNode(node));
    }
}
