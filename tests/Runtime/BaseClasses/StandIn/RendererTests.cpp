/*
 * Checks a renderer's lightmap index, its serialized bytes and the cast to Renderer, on a
 * MeshRenderer created anew for each test. The fixture initialises the engine classes before it
 * creates that object. The stream test compares the written bytes with a stream built by hand,
 * then reads them into a second renderer.
 */
#include "Runtime/Camera/StandIn/Renderer.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace TransferTest;

namespace
{
    class RendererTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            // Renderer is abstract and CreateObjectOfClass returns null for it, so a concrete
            // MeshRenderer is used.
            m_Renderer = static_cast<Renderer*>(CreateObjectOfClass(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(m_Renderer, nullptr);
        }
        void TearDown() override { DeleteObjectWithLabel(m_Renderer); }

        Renderer* m_Renderer = nullptr;
    };

    TEST_F(RendererTest, LightmapIndexKeepsOneByteAndRefusesTheRest)
    {
        struct Case
        {
            int set;
            int stored;          // the byte
            int index;           // GetLightmapIndex
            bool lightmapped;
            bool hasIndex;
            bool refused;
        };
        // One byte holds the index, and 255 means none and reads back as -1. Setting -1 therefore
        // stores 255 silently, while 256 and -2 do not fit and also end at 255, but with a logged
        // message. 254 counts as an index yet not as lightmapped.
        const Case cases[] = {
            { 0, 0, 0, true, true, false },
            { 253, 253, 253, true, true, false },
            { 254, 254, 254, false, true, false },
            { 255, 255, -1, false, false, false },
            { -1, 255, -1, false, false, false },
            { 256, 255, -1, false, false, true },
            { -2, 255, -1, false, false, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.set);
            // Starting from 7 shows that a refused value replaces the old index with 255 rather
            // than leaving it in place.
            m_Renderer->SetLightmapIndex(7);
            LogCapture log;
            m_Renderer->SetLightmapIndex(c.set);
            EXPECT_EQ(m_Renderer->GetLightmapIndexByte(), c.stored);
            EXPECT_EQ(m_Renderer->GetLightmapIndex(), c.index);
            EXPECT_EQ(m_Renderer->IsLightmapped(), c.lightmapped);
            EXPECT_EQ(m_Renderer->HasLightmapIndex(), c.hasIndex);
            EXPECT_EQ(log.CountContaining("Lightmap index must be less than 256"), c.refused ? 1u : 0u);
        }
    }

    TEST_F(RendererTest, StreamHoldsTheRendererFieldsInTheirOrder)
    {
        EXPECT_EQ(CastToRenderer(m_Renderer), m_Renderer);
        EXPECT_EQ(m_Renderer->GetRendererType(), 1);
        m_Renderer->SetLightmapIndex(3);
        m_Renderer->SetMaterialCount(2);
        m_Renderer->SetMaterial(0, Renderer::MaterialReference(20));
        m_Renderer->SetMaterial(1, Renderer::MaterialReference(22));
        dynamic_array<uint8_t> written;
        WriteObjectToVector(*m_Renderer, written, 0);
        // Game object (none), enabled, cast and receive shadows, lightmap index, tiling
        // (1, 1, 0, 0), two materials, no subsets, no batch root, light probes off padded to 4,
        // no probe anchor.
        StreamBuilder expected;
        // Each reference takes two 32-bit values, so material 20 is written as 20, 0. The three
        // flags and the index byte fill four bytes together, so the floats follow without padding.
        expected.I32(0).I32(0).U8(1).U8(1).U8(1).U8(3).F32(1).F32(1).F32(0).F32(0).I32(2).I32(20).I32(0).I32(22).I32(0).I32(0)
            .I32(0).I32(0).U8(0).Pad().I32(0).I32(0);
        EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(written)));

        Renderer* read = static_cast<Renderer*>(CreateObjectOfClass(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*read, written, 0);
        EXPECT_EQ(read->GetLightmapIndex(), 3);
        ASSERT_EQ(read->GetMaterialCount(), 2);
        EXPECT_EQ(read->GetMaterial(1).GetInstanceID(), 22);
        DeleteObjectWithLabel(read);
    }

    TEST_F(RendererTest, OnlyRenderersCastToRenderer)
    {
        Object* transform = CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
        // A live object of another class gives null, as does a null input.
        EXPECT_EQ(CastToRenderer(transform), nullptr);
        EXPECT_EQ(CastToRenderer(nullptr), nullptr);
        EXPECT_EQ(CreateObjectOfClass(ClassID(Renderer), 0, kMemBaseObject, kCreateObjectDefault), nullptr);   // abstract
        DeleteObjectWithLabel(transform);
    }
}
