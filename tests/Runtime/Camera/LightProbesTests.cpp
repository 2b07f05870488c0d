// Light probe interpolation on a small hand-built mesh: two tetrahedra that share a face and an
// outer cell below the face z = 0 of the first; the outer-cell root solvers; the data's checks;
// and the asset written by the data builder and read back through the persistent manager.
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LightProbesBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
    constexpr float kSixth = 1.0f / 6.0f;
    constexpr float kThird = 1.0f / 3.0f;

    // Probes: P0 (2,0,0), P1 (0,4,0), P2 (1,1,2), P3 the origin, P4 (2,2,2) beyond the face P0 P1 P2.
    std::vector<Vector3f> MeshPositions()
    {
        return {Vector3f(2, 0, 0), Vector3f(0, 4, 0), Vector3f(1, 1, 2), Vector3f(0, 0, 0), Vector3f(2, 2, 2)};
    }

    // The outer cell's probes lean outwards along (1, 0, -1); the others' normals are unused.
    std::vector<Vector3f> MeshHullNormals()
    {
        const Vector3f lean(1, 0, -1);
        return {lean, lean, Vector3f(0, 0, 1), lean, Vector3f(0, 0, 1)};
    }

    // Coefficient k of probe i is (i + 1) * 100 + k, so a blend with weights summing to one is
    // sum(w_i * (i + 1) * 100) + k.
    std::vector<LightProbeCoefficients> MeshCoefficients()
    {
        std::vector<LightProbeCoefficients> coefficients(5);
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < LightProbeCoefficients::kCount; ++k)
                coefficients[i].sh[k] = static_cast<float>((i + 1) * 100 + k);
        return coefficients;
    }

    LightProbeCell Cell(std::array<int, 4> indices, std::array<int, 4> neighbors, std::array<float, 12> matrix)
    {
        LightProbeCell cell;
        for (int i = 0; i < 4; ++i)
        {
            cell.indices[i] = indices[i];
            cell.neighbors[i] = neighbors[i];
        }
        for (int i = 0; i < 12; ++i)
            cell.matrix[i] = matrix[i];
        return cell;
    }

    // Cell 0 (P0 P1 P2 P3): the edges from P3 are the columns of [[2,0,1],[0,4,1],[0,0,2]], whose
    // inverse is [[1/2,0,-1/4],[0,1/4,-1/8],[0,0,1/2]] (stored by columns).
    // Cell 1 (P0 P1 P2 P4): edges (0,-2,-2), (-2,2,-2), (-1,-1,0), determinant -12; the inverse's
    // rows are (1/6,-1/6,-1/3), (-1/6,1/6,-1/6), (-2/3,-1/3,1/3).
    // Cell 2: outer, the hull triangle (P3, P1, P0) whose normal (0,0,-8) points down. With
    // the normals (1,0,-1), the position lies in the moved triangle when t = -z: the quadratic
    // with A = 0, B = 1, C = z, so K's rows are (0,0,0,0), (0,0,0,1), (0,0,1,0).
    std::vector<LightProbeCell> MeshCells(int outerMarker, std::array<float, 12> outerK)
    {
        return {
            Cell({0, 1, 2, 3}, {-1, -1, 2, 1}, {0.5f, 0, 0, 0, 0.25f, 0, -0.25f, -0.125f, 0.5f, 0, 0, 0}),
            Cell({0, 1, 2, 4}, {-1, -1, -1, 0}, {kSixth, -kSixth, -2 * kThird, -kSixth, kSixth, -kThird, -kThird, -kSixth, kThird, 0, 0, 0}),
            Cell({3, 1, 0, outerMarker}, {-1, -1, -1, 0}, outerK),
        };
    }
    constexpr std::array<float, 12> kQuadraticK = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    // The cubic (t + z)(t^2 + 1): A = z, B = 1, C = z, its one real root t = -z.
    constexpr std::array<float, 12> kCubicK = {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0};

    class LightProbesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            m_Probes = static_cast<LightProbes*>(CreateObjectOfClass(ClassID(LightProbes), 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(m_Probes, nullptr);
            m_Probes->SetData(MeshPositions(), MeshHullNormals(), MeshCoefficients(), MeshCells(LightProbeCell::kQuadraticMarker, kQuadraticK));
            m_Renderer = static_cast<Renderer*>(CreateObjectOfClass(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(m_Renderer, nullptr);
        }
        void TearDown() override
        {
            DeleteObjectWithLabel(m_Renderer);
            DeleteObjectWithLabel(m_Probes);
        }

        struct Result
        {
            float coefficients[LightProbeCoefficients::kCount];
            int cell;
            Vector4f weights;
            float t;
        };
        Result Interpolate(const LightProbes& probes, const Vector3f& position, int startCell, Renderer* renderer)
        {
            Result result;
            std::fill(std::begin(result.coefficients), std::end(result.coefficients), -7.0f);
            result.cell = startCell;
            result.weights = Vector4f(9, 9, 9, 9);
            result.t = 9;
            InterpolateLightProbes(probes, position, renderer, result.coefficients, result.cell, result.weights, result.t);
            return result;
        }

        static void ExpectWeights(const Vector4f& actual, const Vector4f& expected)
        {
            EXPECT_NEAR(actual.x, expected.x, 1e-5f);
            EXPECT_NEAR(actual.y, expected.y, 1e-5f);
            EXPECT_NEAR(actual.z, expected.z, 1e-5f);
            EXPECT_NEAR(actual.w, expected.w, 1e-5f);
        }
        // Every coefficient k is base + k.
        static void ExpectBlend(const float* coefficients, float base)
        {
            for (int k = 0; k < LightProbeCoefficients::kCount; ++k)
                EXPECT_NEAR(coefficients[k], base + k, 1e-3f) << k;
        }

        LightProbes* m_Probes = nullptr;
        Renderer* m_Renderer = nullptr;
    };

    TEST_F(LightProbesTest, FindsTheCellFromEveryStartAndBlendsItsProbes)
    {
        struct Case
        {
            const char* name;
            Vector3f position;
            int startCell;
            int rendererHint;
            int cell;
            Vector4f weights;
            float blend;   // sum(w_i * (i + 1) * 100) over the cell's probes
            float t;
        };
        const Case cases[] = {
            // 0.1 P0 + 0.2 P1 + 0.3 P2 + 0.4 P3.
            {"inner cell, found at once", Vector3f(0.5f, 1.1f, 0.6f), 0, -1, 0, Vector4f(0.1f, 0.2f, 0.3f, 0.4f), 300, 0},
            // 0.4 P0 + 0.3 P1 + 0.2 P2 + 0.1 P4: cell 0 gives w3 = -0.075 and steps across.
            {"neighbour across the face", Vector3f(1.2f, 1.6f, 0.6f), 0, -1, 1, Vector4f(0.4f, 0.3f, 0.2f, 0.1f), 210, 0},
            // From the outer cell (behind its triangle: (0,0,0,-1)) through cell 0 into cell 1.
            {"stale hint in the outer cell", Vector3f(1.2f, 1.6f, 0.6f), -1, 2, 1, Vector4f(0.4f, 0.3f, 0.2f, 0.1f), 210, 0},
            // From cell 1 (w3 = -0.53) back across the shared face.
            {"back across the face", Vector3f(0.5f, 1.1f, 0.6f), 1, 2, 0, Vector4f(0.1f, 0.2f, 0.3f, 0.4f), 300, 0},
            // A hint beyond the cell count (new probe data) restarts at cell 0.
            {"hint past the count", Vector3f(0.5f, 1.1f, 0.6f), 5, 7, 0, Vector4f(0.1f, 0.2f, 0.3f, 0.4f), 300, 0},
            // 0.5 P0 + 0.5 P2 lies on two faces of cell 0: zero weights, no step.
            {"on a shared face", Vector3f(1.5f, 0.5f, 1.0f), 0, -1, 0, Vector4f(0.5f, 0.0f, 0.5f, 0.0f), 200, 0},
            // Below the hull: t = 1, the triangle moves to (1,0,-1) (1,4,-1) (3,0,-1), in which
            // (1.5, 1, -1) has weights 0.5, 0.25, 0.25 for P3, P1, P0.
            {"outer cell", Vector3f(1.5f, 1.0f, -1.0f), 0, -1, 2, Vector4f(0.5f, 0.25f, 0.25f, 0.0f), 275, 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            m_Renderer->LightProbeSearchHint() = c.rendererHint;
            const Result result = Interpolate(*m_Probes, c.position, c.startCell, m_Renderer);
            EXPECT_EQ(result.cell, c.cell);
            EXPECT_EQ(m_Renderer->LightProbeSearchHint(), c.cell);
            ExpectWeights(result.weights, c.weights);
            EXPECT_NEAR(result.t, c.t, 1e-5f);
            ExpectBlend(result.coefficients, c.blend);
        }
    }

    TEST_F(LightProbesTest, TheCubicOuterCellFindsTheSameTriangle)
    {
        m_Probes->SetData(MeshPositions(), MeshHullNormals(), MeshCoefficients(), MeshCells(LightProbeCell::kCubicMarker, kCubicK));
        // t = -z = 2: the triangle (2,0,-2) (2,4,-2) (4,0,-2), in which (2.5, 1, -2) has weights
        // 0.5, 0.25 and 0.25 for P3, P1, P0.
        const Result result = Interpolate(*m_Probes, Vector3f(2.5f, 1.0f, -2.0f), 0, nullptr);
        EXPECT_EQ(result.cell, 2);
        EXPECT_NEAR(result.t, 2.0f, 1e-5f);
        ExpectWeights(result.weights, Vector4f(0.5f, 0.25f, 0.25f, 0.0f));
        ExpectBlend(result.coefficients, 275);
    }

    TEST_F(LightProbesTest, NoCellsOrLeavingTheMeshGiveZeros)
    {
        LightProbes* empty = static_cast<LightProbes*>(CreateObjectOfClass(ClassID(LightProbes), 0, kMemBaseObject, kCreateObjectDefault));
        m_Renderer->LightProbeSearchHint() = 4;
        Result result = Interpolate(*empty, Vector3f(1, 1, 1), 3, m_Renderer);
        EXPECT_EQ(result.cell, -1);
        EXPECT_EQ(result.weights, Vector4f(0, 0, 0, 0));
        for (float value : result.coefficients)
            EXPECT_EQ(value, 0.0f);
        EXPECT_EQ(m_Renderer->LightProbeSearchHint(), 4);
        DeleteObjectWithLabel(empty);

        // Beyond the face of cell 0 opposite P0, which has no neighbour: nothing is blended and
        // neither index changes.
        m_Renderer->LightProbeSearchHint() = 1;
        result = Interpolate(*m_Probes, Vector3f(-1.0f, 1.0f, 0.5f), 0, m_Renderer);
        EXPECT_EQ(result.cell, 0);
        EXPECT_EQ(m_Renderer->LightProbeSearchHint(), 1);
        for (float value : result.coefficients)
            EXPECT_EQ(value, 0.0f);
    }

    TEST_F(LightProbesTest, AWalkThatNeverArrivesStopsAfterCountSteps)
    {
        // Two cells that send the walk to each other for ever.
        std::vector<LightProbeCell> cells = MeshCells(LightProbeCell::kQuadraticMarker, kQuadraticK);
        cells.resize(2);
        for (LightProbeCell& cell : cells)
            for (int& neighbor : cell.neighbors)
                neighbor = &cell == &cells[0] ? 1 : 0;
        m_Probes->SetData(MeshPositions(), MeshHullNormals(), MeshCoefficients(), cells);
        const Result result = Interpolate(*m_Probes, Vector3f(50, 50, 50), 0, nullptr);
        // Two steps: cell 0, then cell 1, which is blended as it is.
        EXPECT_EQ(result.cell, 1);
        EXPECT_LT(std::min({result.weights.x, result.weights.y, result.weights.z, result.weights.w}), 0.0f);
    }

    TEST_F(LightProbesTest, InconsistentDataIsReportedAndNotUsed)
    {
        struct Case
        {
            const char* name;
            int probeIndex;    // written to cell 1's third probe
            size_t normals;    // hull normals kept
            bool usable;
        };
        const Case cases[] = {
            {"consistent", 2, 5, true},
            {"probe past the end", 5, 5, false},
            {"negative probe", -1, 5, false},
            {"a normal missing", 2, 4, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::vector<LightProbeCell> cells = MeshCells(LightProbeCell::kQuadraticMarker, kQuadraticK);
            cells[1].indices[2] = c.probeIndex;
            std::vector<Vector3f> normals = MeshHullNormals();
            normals.resize(c.normals);
            LogCapture log;
            m_Probes->SetData(MeshPositions(), normals, MeshCoefficients(), cells);
            EXPECT_EQ(m_Probes->GetCellCount(), c.usable ? 3 : 0);
            EXPECT_EQ(log.Count(), c.usable ? 0u : 1u);
            const Result result = Interpolate(*m_Probes, Vector3f(1.2f, 1.6f, 0.6f), 0, nullptr);
            EXPECT_EQ(result.cell, c.usable ? 1 : -1);
        }
    }

    TEST(LightProbeRootsTest, CubicAndQuadraticRoots)
    {
        struct Case
        {
            const char* name;
            bool cubic;
            float a, b, c;
            float root;
        };
        const Case cases[] = {
            {"cubic, one real root", true, 0, 0, -8, 2},
            {"cubic, -q/s without a value", true, 0, 0, 8, -2},
            {"cubic, with a complex pair", true, -1, 1, -1, 1},
            // (t - 1)(t - 2)(t - 3): the trigonometric form gives the largest root.
            {"cubic, three real roots", true, -6, 11, -6, 3},
            {"quadratic", false, 1, 0, -4, 2},
            {"quadratic, linear", false, 0, 2, -6, 3},
            {"quadratic, no real root", false, 1, 1, 4, 1},
            {"quadratic, both small", false, 2e-6f, 3e-6f, 5, 3e-6f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const float root = c.cubic ? SolveLightProbeCubic(c.a, c.b, c.c) : SolveLightProbeQuadratic(c.a, c.b, c.c);
            EXPECT_NEAR(root, c.root, 1e-5f);
        }
    }

    class LightProbesFileTest : public ::testing::Test, public PersistentManagerFixture
    {
    };

    TEST_F(LightProbesFileTest, TheBuildersAssetReadsBackThroughTheLightmapSettings)
    {
        DataBuilder::ObjectStore store;
        // The builder works out the inner cells' matrices; the outer cell keeps its K.
        std::vector<LightProbeCell> cells = MeshCells(LightProbeCell::kQuadraticMarker, kQuadraticK);
        const std::vector<LightProbeCell> handMade = cells;
        for (LightProbeCell& cell : cells)
            if (!cell.IsOuter())
                std::fill(std::begin(cell.matrix), std::end(cell.matrix), 0.0f);
        LightProbes* probes = DataBuilder::MakeLightProbes(store, "Probes", MeshPositions(), MeshHullNormals(), MeshCoefficients(), cells);
        ASSERT_NE(probes, nullptr);
        for (size_t i = 0; i < handMade.size(); ++i)
            for (int e = 0; e < 12; ++e)
                EXPECT_NEAR(probes->GetCells()[i].matrix[e], handMade[i].matrix[e], 1e-6f) << i << " " << e;
        LightmapSettings* settings = store.Make<LightmapSettings>();
        ASSERT_NE(settings, nullptr);
        settings->SetLightProbes(probes);

        DataBuilder::FileSet files;
        files.Add("level", settings);
        files.Add("level", probes);
        const std::string path = folder.Path("level");
        ASSERT_TRUE(files.Write("level", path));

        LightmapSettings* loadedSettings = CastToLightmapSettings(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", settings))));
        ASSERT_NE(loadedSettings, nullptr);
        ASSERT_NE(loadedSettings, settings);
        LightProbes* loaded = loadedSettings->GetLightProbes();
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded, probes);
        EXPECT_STREQ(loaded->GetName(), "Probes");
        EXPECT_EQ(loaded->GetPositions(), MeshPositions());
        EXPECT_EQ(loaded->GetHullNormals(), MeshHullNormals());
        ASSERT_EQ(loaded->GetCoefficients().size(), 5u);
        EXPECT_EQ(loaded->GetCoefficients()[4].sh[26], 526.0f);
        ASSERT_EQ(loaded->GetCellCount(), 3);
        for (size_t i = 0; i < 3; ++i)
        {
            const LightProbeCell& a = loaded->GetCells()[i];
            const LightProbeCell& b = probes->GetCells()[i];
            EXPECT_TRUE(std::equal(a.indices, a.indices + 4, b.indices)) << i;
            EXPECT_TRUE(std::equal(a.neighbors, a.neighbors + 4, b.neighbors)) << i;
            EXPECT_TRUE(std::equal(a.matrix, a.matrix + 12, b.matrix)) << i;
        }

        float coefficients[LightProbeCoefficients::kCount];
        int cell = -1;
        Vector4f weights;
        float t;
        InterpolateLightProbes(*loaded, Vector3f(1.5f, 1.0f, -1.0f), nullptr, coefficients, cell, weights, t);
        EXPECT_EQ(cell, 2);
        EXPECT_NEAR(coefficients[3], 278.0f, 1e-3f);

        DeleteObjectWithLabel(loaded);
        DeleteObjectWithLabel(loadedSettings);
    }

    TEST(LightProbesBuilderTest, AFlatOrUnknownTetrahedronIsRefused)
    {
        InitializeEngineClassesOnce();
        float matrix[9];
        EXPECT_FALSE(DataBuilder::CalculateInnerCellMatrix(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), matrix));
        DataBuilder::ObjectStore store;
        std::vector<LightProbeCell> cells = MeshCells(LightProbeCell::kQuadraticMarker, kQuadraticK);
        cells[0].indices[3] = 9;
        LogCapture log;
        EXPECT_EQ(DataBuilder::MakeLightProbes(store, "Broken", MeshPositions(), MeshHullNormals(), MeshCoefficients(), cells), nullptr);
        EXPECT_TRUE(log.Contains("Light probe cell 0 of \"Broken\" is not a tetrahedron of its probes"));
    }
}
