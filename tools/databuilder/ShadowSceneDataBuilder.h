#pragma once
// A player Data folder whose one level is a shadowed scene drawn through the forward loop on the
// OpenGL ES 2.0 device: a camera looking straight down on a square ground, a smaller square
// caster floating between them, and a light with hard shadows on (the quality levels all have
// shadows on): a spot light shining straight down beside the caster, or a directional light
// shining down at a slant. Both squares are mesh renderers (mesh filter and mesh renderer with a
// mesh asset). Their shaders draw a base colour plus the material's lit colour times the light's
// colour wherever the light's shadow map holds nothing nearer to the light: the spot light in its
// additional pass over the base pass, the directional light (the main light) in the base pass.
// Everything the scene is made of is described below, so that a test can work out the frame.
//
// The class registry must be initialised.
#include <string>

namespace DataBuilder
{
    // The camera: at this height above the origin, looking down -y (screen right is world +x,
    // screen up world +z), vertical field of view in degrees, clearing to the background colour.
    inline constexpr float kShadowSceneCameraHeight = 10.0f;
    inline constexpr float kShadowSceneFieldOfView = 60.0f;
    inline constexpr float kShadowSceneBackground[3] = { 0.1f, 0.2f, 0.6f };
    // The ground: a square of this half size in the plane y = 0 about the origin, facing up;
    // it receives shadows and casts none.
    inline constexpr float kShadowSceneGroundHalfSize = 3.0f;
    inline constexpr float kShadowSceneGroundBase[3] = { 0.2f, 0.15f, 0.1f };
    inline constexpr float kShadowSceneGroundLit[3] = { 0.6f, 0.7f, 0.5f };
    // The caster: a square of this half size at this height above the origin, facing up.
    inline constexpr float kShadowSceneCasterHalfSize = 0.75f;
    inline constexpr float kShadowSceneCasterHeight = 2.0f;
    inline constexpr float kShadowSceneCasterBase[3] = { 0.1f, 0.1f, 0.25f };
    inline constexpr float kShadowSceneCasterLit[3] = { 0.7f, 0.3f, 0.6f };
    // The spot light: at (x, height, 0), shining straight down, wide enough and long enough to
    // reach the whole ground; an important light, so it is drawn per pixel.
    inline constexpr float kShadowSceneLightX = 2.5f;
    inline constexpr float kShadowSceneLightHeight = 6.0f;
    inline constexpr float kShadowSceneLightRange = 15.0f;
    inline constexpr float kShadowSceneSpotAngle = 100.0f;
    inline constexpr float kShadowSceneLightColor[3] = { 1.0f, 0.9f, 0.8f };
    inline constexpr float kShadowSceneLightIntensity = 0.8f;

    // Or a directional light shining along this direction (unit length, no z).
    inline constexpr float kShadowSceneSunDirection[3] = { -0.6f, -0.8f, 0.0f };

    // Writes the whole Data folder (the global managers with an OpenGL ES 2.0 context and
    // shadows on in every quality level, the level in "mainData" with its
    // "sharedassets0.assets", the built-in resources) into folder, which must exist; the level's
    // light is the directional one when directional is set, else the spot light.
    // gles11: the player settings allow only an OpenGL ES 1.1 context instead. That device has
    // no programs and draws no shadows: both squares' shaders have a fixed-function subshader
    // after the programs' that draws the colour the programs draw where the light reaches
    // (base + lit × the light's colour and intensity), so the frame is the shadowed one without
    // its shadow.
    bool WriteShadowScenePlayerData(const std::string& folder, bool directional, bool gles11 = false);
}
