// Particles meet the physics scene in the real player: on the data builder's physics level
// (PhysicsLevelDataBuilder.h, the floor's top at height 0), with -fixed-step 0.02, the test tool
// gives the floor a BoxCollider and adds over it a particle system in world collision mode
// shooting down and a legacy emitter with an animator (gravity) and a world collider. The
// printed lowest particle height never goes below the floor top, while the particles do come
// down to it; the tests' ParticleCollisionProbe on the floor logs "OnParticleCollision" with the
// legacy emitter's game object.
#include "tests/Integration/PlayerDriver.h"
#include "tools/databuilder/PhysicsLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using namespace player_process;
using namespace DataBuilder;

constexpr int kWorldParticleFrames = 120;

TEST(PlayerWorldParticles, ParticlesBounceOffTheFloorAndNeverSinkBelowItsTop)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--physics-level"));
    std::ofstream(home / "world-particles-script.txt") << "0 start-assembly MirelTestScripts.dll\n1 add-box-collider " << kPhysicsLevelFloorName
                                                       << "\n1 add-script ParticleCollisionProbe " << kPhysicsLevelFloorName
                                                       << "\n2 world-particles " << kPhysicsLevelFloorName << "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "world-particles", "", "-frames " + std::to_string(kWorldParticleFrames) + " -fixed-step 0.02",
                                      "MIREL_TEST_SCRIPT=" + (home / "world-particles-script.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(run.run.output.find(std::string("world-particles ") + kPhysicsLevelFloorName + " ok"), std::string::npos) << run.run.output;

    std::istringstream output(run.run.output);
    std::string line;
    int frames = 0;
    float lowest = 1e30f;
    size_t mostSparks = 0, mostDrops = 0;
    while (std::getline(output, line))
    {
        const size_t at = line.find("world-particles lowest ");
        if (at == std::string::npos)
            continue;
        float y = 0.0f;
        size_t sparks = 0, drops = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + at, "world-particles lowest %f sparks %zu drops %zu", &y, &sparks, &drops), 3) << line;
        ++frames;
        mostSparks = std::max(mostSparks, sparks);
        mostDrops = std::max(mostDrops, drops);
        if (sparks + drops == 0)
            continue;
        EXPECT_GE(y, 0.0f) << line;
        lowest = std::min(lowest, y);
    }
    EXPECT_GE(frames, kWorldParticleFrames - 5) << run.run.output;
    EXPECT_GT(mostSparks, 20u);
    EXPECT_GT(mostDrops, 20u);
    // They reached the floor: the lowest sits within a particle size of its top.
    EXPECT_LT(lowest, 0.2f);
    // The floor's fixture script heard the legacy emitter's collisions, naming its game object.
    EXPECT_NE(run.log.find("[probe] OnParticleCollision LegacyDrops"), std::string::npos) << run.run.output << run.log;
}
} // namespace
