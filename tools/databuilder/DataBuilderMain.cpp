// mirel-databuilder: writes the player's "Data" folder ("mainData" with the global managers and
// the first level, the other levels, their shared-assets files and the built-in resources file)
// with the engine's own classes and writer.
//
//   mirel-databuilder <data folder>
//   mirel-databuilder [--test-packs] [--no-game-host] <data folder>
//   mirel-databuilder --game-host <assembly full name> <namespace> <class> <data folder>
//   mirel-databuilder --lit-scene gles11|gles20 <data folder>
//   mirel-databuilder --shadow-scene spot|directional [gles11|gles20] <data folder>
//   mirel-databuilder --gui-scene gles11|gles20 <data folder>
//   mirel-databuilder --gui-textures <count> <data folder>
//   mirel-databuilder --script-level <assembly full name> <namespace> <class> <data folder>
//   mirel-databuilder --script-first-level <assembly full name> <namespace> <class> <data folder>
//   mirel-databuilder --animation-level <assembly full name> <namespace> <class> <data folder>
//   mirel-databuilder --animated-mesh-level <data folder>
//   mirel-databuilder --animator-level <data folder>
//   mirel-databuilder --scripted-mesh-level <assembly full name> <namespace> <class> <data folder>
//   mirel-databuilder --navigation-level <data folder>
//   mirel-databuilder --physics-level <data folder>
//   mirel-databuilder --audio-level <data folder>
//   mirel-databuilder --audio-source-level <distance> <data folder>
//
// Any form may begin with --target-resolution <code> (0 to 7): its "mainData" asks for that
// reduced-resolution target ("targetResolution" of the player settings).
//
// In the second form, --test-packs also adds the game's test packs (GameTestPacks.h) and
// --no-game-host leaves the game's behaviour out of the first level (for the tests of the
// player's shell and engine, which must not run the game); the third puts a test behaviour of a
// module the player loads itself in the game's behaviour's place. The fourth form writes a Data
// folder whose one level is the lit scene of LitSceneDataBuilder.h, for the OpenGL ES 1.1 or the
// 2.0 device; the fifth one whose level is the shadowed scene of ShadowSceneDataBuilder.h with
// its spot or its directional light (for the OpenGL ES 2.0 device unless gles11 is given); the
// sixth one whose level is the GUI scene of GUISceneDataBuilder.h for either device; the seventh
// the two levels of ScriptLevelDataBuilder.h, the second running one script class of a module
// the player loads itself, the eighth the same with the script in the first level, the ninth the
// level of AnimationLevelDataBuilder.h, whose object plays a looping clip with events that call the
// script class beside it, the tenth the level of AnimationLevelDataBuilder.h whose built-in cube
// moves, turns and changes colour as its clip says, the eleventh the same cube animated by the
// script class on it instead, the twelfth the navigation level of NavigationLevelDataBuilder.h
// (a floor, a wall and a cube, and the tile file of its baked navigation mesh), the thirteenth
// the physics level (a cube above a floor, PhysicsLevelDataBuilder.h), the fourteenth the level
// of AudioLevelDataBuilder.h with its four audio clips, the fifteenth its level of a listener
// and two sources, the 3D one <distance> units ahead; --gui-textures writes the level of a camera
// and <count> GUI textures (1 to 10,000) of GUISceneDataBuilder.h. The folder is created when missing.
// Exits with 0 on success, 1 with a message otherwise.
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Utilities/File.h"
#include "tools/databuilder/AnimationLevelDataBuilder.h"
#include "tools/databuilder/AudioLevelDataBuilder.h"
#include "tools/databuilder/PhysicsLevelDataBuilder.h"
#include "tools/databuilder/GUISceneDataBuilder.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/LitSceneDataBuilder.h"
#include "tools/databuilder/NavigationLevelDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"
#include "tools/databuilder/ScriptLevelDataBuilder.h"
#include "tools/databuilder/ShadowSceneDataBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    // The leading option, taken off before the forms are read.
    std::vector<char*> arguments(argv, argv + argc);
    if (argc >= 3 && std::strcmp(argv[1], "--target-resolution") == 0)
    {
        char* end = nullptr;
        const long code = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != 0 || code < 0 || code > 7)
        {
            std::fprintf(stderr, "%s: --target-resolution takes a code from 0 to 7, not %s\n", argv[0], argv[2]);
            return 1;
        }
        DataBuilder::SetTargetResolutionOfAllData(static_cast<int>(code));
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
        argc -= 2;
        argv = arguments.data();
    }
    const bool litScene = argc == 4 && std::strcmp(argv[1], "--lit-scene") == 0 &&
                          (std::strcmp(argv[2], "gles11") == 0 || std::strcmp(argv[2], "gles20") == 0);
    auto isDevice = [](const char* word) { return std::strcmp(word, "gles11") == 0 || std::strcmp(word, "gles20") == 0; };
    const bool shadowScene = (argc == 4 || (argc == 5 && isDevice(argv[3]))) && std::strcmp(argv[1], "--shadow-scene") == 0 &&
                             (std::strcmp(argv[2], "spot") == 0 || std::strcmp(argv[2], "directional") == 0);
    const bool guiScene = argc == 4 && std::strcmp(argv[1], "--gui-scene") == 0 && isDevice(argv[2]);
    char* countEnd = nullptr;
    const long guiTextureCount = argc == 4 && std::strcmp(argv[1], "--gui-textures") == 0 ? std::strtol(argv[2], &countEnd, 10) : 0;
    const bool guiTextures = countEnd != argv[2] && countEnd != nullptr && *countEnd == 0 && guiTextureCount >= 1 &&
                             guiTextureCount <= DataBuilder::kGUITextureGridMaximum;
    const bool scriptFirstLevel = argc == 6 && std::strcmp(argv[1], "--script-first-level") == 0;
    const bool scriptLevel = argc == 6 && (std::strcmp(argv[1], "--script-level") == 0 || scriptFirstLevel) && argv[2][0] != 0 && argv[4][0] != 0;
    const bool animationLevel = argc == 6 && std::strcmp(argv[1], "--animation-level") == 0 && argv[2][0] != 0 && argv[4][0] != 0;
    const bool scriptedMeshLevel = argc == 6 && std::strcmp(argv[1], "--scripted-mesh-level") == 0 && argv[2][0] != 0 && argv[4][0] != 0;
    const bool animatedMeshLevel = argc == 3 && std::strcmp(argv[1], "--animated-mesh-level") == 0;
    const bool animatorLevel = argc == 3 && std::strcmp(argv[1], "--animator-level") == 0;
    const bool navigationLevel = argc == 3 && std::strcmp(argv[1], "--navigation-level") == 0;
    const bool physicsLevel = argc == 3 && std::strcmp(argv[1], "--physics-level") == 0;
    const bool audioLevel = argc == 3 && std::strcmp(argv[1], "--audio-level") == 0;
    const bool audioSourceLevel = argc == 4 && std::strcmp(argv[1], "--audio-source-level") == 0 && std::atof(argv[2]) > 0.0;
    // The player's own levels: each of the two switches at most once, in either order.
    bool testPacks = false, noGameHost = false,
         playerLevels = argc >= 2 && argc <= 4 && !animatedMeshLevel && !navigationLevel && !physicsLevel && !audioLevel && !audioSourceLevel;
    for (int i = 1; playerLevels && i < argc - 1; ++i)
    {
        bool* given = std::strcmp(argv[i], "--test-packs") == 0 ? &testPacks : std::strcmp(argv[i], "--no-game-host") == 0 ? &noGameHost : nullptr;
        playerLevels = given != nullptr && !*given;
        if (playerLevels)
            *given = true;
    }
    const bool testGameHost = argc == 6 && std::strcmp(argv[1], "--game-host") == 0 && argv[2][0] != 0 && argv[4][0] != 0;
    // The data folder is the last argument; one that reads as a switch (--help, a misspelt
    // option) is a mistake, never a folder to write.
    const bool folderGiven = argc >= 2 && argv[argc - 1][0] != '-' && argv[argc - 1][0] != 0;
    if (!folderGiven || (!playerLevels && !testGameHost && !litScene && !shadowScene && !guiScene && !guiTextures && !scriptLevel && !animationLevel &&
                         !scriptedMeshLevel && !animatedMeshLevel && !animatorLevel && !navigationLevel && !physicsLevel && !audioLevel &&
                         !audioSourceLevel))
    {
        std::fprintf(stderr,
                     "usage: %s [--target-resolution <code>] [[--test-packs] [--no-game-host] | --game-host <assembly full name> <namespace> <class> |"
                     " --lit-scene gles11|gles20 | --shadow-scene spot|directional [gles11|gles20] | --gui-scene gles11|gles20 | --gui-textures <count> |"
                     " --script-level|--script-first-level|--animation-level|--scripted-mesh-level <assembly full name> <namespace> <class> |"
                     " --animated-mesh-level | --animator-level | --navigation-level | --physics-level | --audio-level |"
                     " --audio-source-level <distance>] <data folder>\n",
                     argv[0]);
        return 1;
    }
    const std::string folder = argv[argc - 1];
    if (!CreateDirectoryRecursive(folder))
    {
        std::fprintf(stderr, "%s: cannot create the folder %s\n", argv[0], folder.c_str());
        return 1;
    }
    InitializeEngine();
    const DataBuilder::GameHostScript testHost = testGameHost ? DataBuilder::GameHostScript{ argv[2], argv[3], argv[4] } : DataBuilder::kGameHost;
    const DataBuilder::GameHostScript* gameHost = noGameHost ? nullptr : testGameHost ? &testHost : &DataBuilder::kGameHost;
    const bool written = litScene      ? DataBuilder::WriteLitScenePlayerData(folder, std::strcmp(argv[2], "gles11") == 0)
                         : shadowScene ? DataBuilder::WriteShadowScenePlayerData(folder, std::strcmp(argv[2], "directional") == 0,
                                                                                 argc == 5 && std::strcmp(argv[3], "gles11") == 0)
                         : guiScene    ? DataBuilder::WriteGUIScenePlayerData(folder, std::strcmp(argv[2], "gles11") == 0)
                         : guiTextures ? DataBuilder::WriteGUITexturesPlayerData(folder, static_cast<int>(guiTextureCount))
                         : scriptLevel ? DataBuilder::WriteScriptLevelPlayerData(folder, argv[2], argv[3], argv[4], scriptFirstLevel)
                         : animationLevel ? DataBuilder::WriteAnimationLevelPlayerData(folder, argv[2], argv[3], argv[4])
                         : scriptedMeshLevel ? DataBuilder::WriteScriptedMeshPlayerData(folder, argv[2], argv[3], argv[4])
                         : animatedMeshLevel ? DataBuilder::WriteAnimatedMeshPlayerData(folder)
                         : animatorLevel ? DataBuilder::WriteAnimatorPlayerData(folder)
                         : navigationLevel ? DataBuilder::WriteNavigationPlayerData(folder)
                         : physicsLevel ? DataBuilder::WritePhysicsLevelPlayerData(folder)
                         : audioLevel ? DataBuilder::WriteAudioLevelPlayerData(folder)
                         : audioSourceLevel ? DataBuilder::WriteAudioSourceLevelPlayerData(folder, float(std::atof(argv[2])))
                                       : DataBuilder::WritePlayerData(folder, testPacks, gameHost);
    if (!written)
    {
        std::fprintf(stderr, "%s: could not write the data folder %s\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
