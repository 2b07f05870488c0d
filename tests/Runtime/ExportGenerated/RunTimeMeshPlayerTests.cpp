// A level of the player whose script builds a mesh and a texture at run time, drawn on an
// OpenGL ES 2.0 pbuffer (Mesa) through the player loop: the level's empty mesh asset, which the
// mesh filter hands to the mesh renderer and the script's field references, is filled when the
// script starts; the screenshot shows it where its vertices land through the level's
// orthographic camera, in its vertex colours, and the script's texture where its GUI pass
// draws it, texel by texel; the camera's clear colour elsewhere.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/PlayerPbufferTest.h"
#include "tools/databuilder/Scripts/RunTimeMeshLevel.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class RunTimeMeshPlayerTest : public PlayerPbufferTest
{
protected:
    template<class T>
    static T* Native(const char* getter)
    {
        return static_cast<T*>(ScriptingWrapperToObject(InvokeTestStatic("RunTimeMeshBehaviour", getter, nullptr, 0)));
    }
};

struct ScreenTriangle
{
    Vector2f corners[3]; // GUI pixels, y down
    RGB color;
};

// How far a point lies inside the triangle (its distance to the nearest edge; negative
// outside).
float DepthInTriangle(const ScreenTriangle& t, const Vector2f& p)
{
    float area = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const Vector2f& a = t.corners[i];
        const Vector2f& b = t.corners[(i + 1) % 3];
        area += a.x * b.y - b.x * a.y;
    }
    float depth = 1e9f;
    for (int i = 0; i < 3; ++i)
    {
        const Vector2f& a = t.corners[i];
        const Vector2f& b = t.corners[(i + 1) % 3];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float length = std::sqrt(ex * ex + ey * ey);
        const float cross = ex * (p.y - a.y) - ey * (p.x - a.x);
        depth = std::min(depth, (area > 0 ? cross : -cross) / length);
    }
    return depth;
}

RGB ColorToRGB(const ColorRGBAf& c)
{
    const float values[3] = {c.r, c.g, c.b};
    return ToRGB(values);
}
} // namespace

TEST_F(RunTimeMeshPlayerTest, TheScreenshotShowsTheMeshAndTheTextureTheScriptMade)
{
    InvokeTestStatic("RunTimeMeshBehaviour", "Reset", nullptr, 0);
    const std::string level = "runtime-mesh-level";
    {
        DataBuilder::ObjectStore store;
        DataBuilder::FileSet set;
        ASSERT_TRUE(DataBuilder::AddRunTimeMeshLevel(store, set, level, "RunTimeMeshBehaviour", "MirelTests",
                                                     TestScriptAssemblyName("RunTimeMeshBehaviour")));
        WriteLevelFiles(set);
    }
    LoadWrittenLevel(level);
    GameObject* holder = FindLevelObject(DataBuilder::kRunTimeMeshObjectName);
    GameObject* cameraObject = FindLevelObject(DataBuilder::kRunTimeMeshCameraName);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(cameraObject, nullptr);
    Frame();
    Frame();
    const PNGReadBack shot = Screenshot("runtime-mesh.png");
    ASSERT_TRUE(shot.ok);
    ASSERT_EQ(shot.width, kPlayerPbufferWidth);
    ASSERT_EQ(shot.height, kPlayerPbufferHeight);

    // The script filled the loaded level's own mesh, the one its mesh filter names.
    Mesh* mesh = Native<Mesh>("Filled");
    ASSERT_NE(mesh, nullptr) << "the script started with its mesh";
    const MeshFilter* filter = holder->QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    Texture2D* texture = Native<Texture2D>("Painted");
    ASSERT_NE(texture, nullptr);

    // The mesh's triangles on the screen: the camera looks along +z from the z axis, its view
    // kRunTimeMeshOrthographicSize world units high above and below the centre.
    const uint32_t vertexCount = mesh->GetVertexCount();
    ASSERT_GT(vertexCount, 0u);
    std::vector<Vector3f> positions(vertexCount);
    std::vector<ColorRGBAf> colors(vertexCount);
    mesh->GetVertices(positions.data());
    mesh->GetColors(colors.data());
    Mesh::TemporaryIndexContainer indices(kMemTempOverflow);
    mesh->GetAllTriangles(indices);
    ASSERT_GT(indices.size(), 0u);
    const float pixelsPerUnit = kPlayerPbufferHeight / 2.0f / DataBuilder::kRunTimeMeshOrthographicSize;
    std::vector<ScreenTriangle> triangles;
    for (size_t i = 0; i + 3 <= indices.size(); i += 3)
    {
        ScreenTriangle t;
        for (int corner = 0; corner < 3; ++corner)
        {
            const Vector3f& p = positions[indices[i + corner]];
            t.corners[corner] = Vector2f(kPlayerPbufferWidth / 2.0f + p.x * pixelsPerUnit, kPlayerPbufferHeight / 2.0f - p.y * pixelsPerUnit);
        }
        t.color = ColorToRGB(colors[indices[i]]);
        triangles.push_back(t);
    }

    // The texture's rect (GUI pixels): a quarter of it per texel, the top row of texels at the top.
    MonoArray* values = reinterpret_cast<MonoArray*>(InvokeTestStatic("RunTimeMeshBehaviour", "TextureRect", nullptr, 0));
    ASSERT_NE(values, nullptr);
    const Rectf drawn(mono_array_get(values, float, 0), mono_array_get(values, float, 1), mono_array_get(values, float, 2),
                      mono_array_get(values, float, 3));
    const int texelsWide = texture->GetDataWidth(), texelsHigh = texture->GetDataHeight();

    // Every pixel against what the geometry gives; pixels within a pixel of an edge are left out.
    const RGB background = ToRGB(DataBuilder::kRunTimeMeshBackground);
    int counted[3] = {0, 0, 0}; // background, mesh, texture
    int wrong = 0;
    for (int y = 0; y < kPlayerPbufferHeight; ++y)
    {
        for (int x = 0; x < kPlayerPbufferWidth; ++x)
        {
            const Vector2f p(x + 0.5f, y + 0.5f);
            RGB expected = background;
            int kind = 0;
            const float u = (p.x - drawn.x) / drawn.width * texelsWide, v = (p.y - drawn.y) / drawn.height * texelsHigh;
            const float inTexture = std::min(std::min(p.x - drawn.x, drawn.x + drawn.width - p.x), std::min(p.y - drawn.y, drawn.y + drawn.height - p.y));
            if (inTexture > -1.0f)
            {
                if (inTexture < 1.0f)
                    continue;
                const float fromTexelEdge = std::min(std::fabs(u - std::round(u)) * drawn.width / texelsWide,
                                                     std::fabs(v - std::round(v)) * drawn.height / texelsHigh);
                if (fromTexelEdge < 1.0f)
                    continue;
                expected = ColorToRGB(texture->GetPixel(0, static_cast<int>(u), texelsHigh - 1 - static_cast<int>(v)));
                kind = 2;
            }
            else
            {
                // The triangle the pixel lies deepest in (a square's shared diagonal is left
                // out with the edges).
                float deepest = -1e9f;
                for (const ScreenTriangle& t : triangles)
                {
                    const float depth = DepthInTriangle(t, p);
                    if (depth > deepest)
                    {
                        deepest = depth;
                        expected = depth > 0 ? t.color : background;
                    }
                }
                if (std::fabs(deepest) < 1.0f)
                    continue;
                kind = deepest > 0 ? 1 : 0;
            }
            ++counted[kind];
            if (!PixelIs(shot, x, y, expected) && ++wrong <= 5)
                ADD_FAILURE() << "GUI pixel (" << x << ", " << y << ") is " << DescribePixel(shot, x, y) << ", expected (" << expected[0] << ", "
                              << expected[1] << ", " << expected[2] << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(counted[0], 0) << "background";
    EXPECT_GT(counted[1], 0) << "mesh";
    EXPECT_GT(counted[2], 0) << "texture";

    DestroyObjectWithChecks(holder);
    DestroyObjectWithChecks(cameraObject);
    DestroyObjectWithChecks(texture);
}
