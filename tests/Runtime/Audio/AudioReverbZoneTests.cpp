// Reverb zones: the 27 preset rows and the custom properties handed to the kit field by field,
// the zone's reverb following its Transform, and its place in the manager's list while enabled.
#include "tests/Runtime/Audio/AudioSourceTestSupport.h"

#include "Runtime/Audio/AudioReverbZone.h"

#include <cmath>

using namespace AudioSourceTest;

namespace
{
// The rows as published for the kit's reverb presets: environment, environment diffusion, room,
// room HF, decay time, decay HF ratio, reflections, reflections delay, reverb, reverb delay,
// modulation time, modulation depth, diffusion, density, flags (instance 0, room LF 0, decay LF
// ratio 1, HF reference 5000 and LF reference 250 on every row).
struct PresetRow
{
    // The table fills these fields by position, so their order must stay that of its columns.
    // Inside braces a float constant does not convert to an int, so a decimal value that slips
    // into an int column stops the build.
    int environment;
    float environmentDiffusion;
    int room, roomHF;
    float decayTime, decayHFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay, modulationTime, modulationDepth, diffusion, density;
    unsigned flags;
};
// A row's index is the preset number and its environment column is one less: preset 0 holds −1 and
// preset 26 holds 25. A row inserted or moved would therefore compare every later preset with the
// wrong values.
const PresetRow kRows[27] = {
    {-1, 1, -10000, -10000, 1, 1, -2602, 0.007f, 200, 0.011f, 0.25f, 0, 0, 0, 0x33F},
    {0, 1, -1000, -100, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 0.25f, 0, 100, 100, 0x3F},
    {1, 1, -1000, -6000, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 0.25f, 0, 100, 100, 0x3F},
    {2, 1, -1000, -454, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 0.25f, 0, 100, 100, 0x3F},
    {3, 1, -1000, -1200, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 0.25f, 0, 100, 60, 0x3F},
    {4, 1, -1000, -6000, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0, 100, 100, 0x3F},
    {5, 1, -1000, -300, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 0.25f, 0, 100, 100, 0x3F},
    {6, 1, -1000, -476, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 0.25f, 0, 100, 100, 0x3F},
    {7, 1, -1000, -500, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 0.25f, 0, 100, 100, 0x3F},
    {8, 1, -1000, 0, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 0.25f, 0, 100, 100, 0x1F},
    {9, 1, -1000, -698, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 0.25f, 0, 100, 100, 0x3F},
    {10, 1, -1000, -1000, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 0.25f, 0, 100, 100, 0x3F},
    {11, 1, -1000, -4000, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0, 100, 100, 0x3F},
    {12, 1, -1000, -300, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 0.25f, 0, 100, 100, 0x3F},
    {13, 1, -1000, -237, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 0.25f, 0, 100, 100, 0x3F},
    {14, 0.3f, -1000, -270, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 0.25f, 0, 100, 100, 0x3F},
    {15, 0.3f, -1000, -3300, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 0.25f, 0, 79, 100, 0x3F},
    {16, 0.5f, -1000, -800, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0, 50, 100, 0x3F},
    {17, 0.27f, -1000, -2500, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 0.25f, 0, 27, 100, 0x1F},
    {18, 1, -1000, -1000, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 0.25f, 0, 100, 100, 0x3F},
    {19, 0.21f, -1000, -2000, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 0.25f, 0, 21, 100, 0x3F},
    {20, 1, -1000, 0, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0, 100, 100, 0x1F},
    {21, 0.8f, -1000, -1000, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 0.25f, 0, 80, 60, 0x3F},
    {22, 1, -1000, -4000, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 100, 100, 0x3F},
    {23, 0.5f, -1000, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 0.25f, 0, 100, 100, 0x1F},
    {24, 0.6f, -1000, -400, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 0.25f, 0.31f, 100, 100, 0x1F},
    {25, 0.5f, -1000, -151, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 0.25f, 0, 100, 100, 0x1F},
};

// Floats are compared exactly because the values should be handed over unchanged, with no
// arithmetic on the way. EXPECT rather than ASSERT lets one run list each field that differs.
void ExpectSame(const FMOD::ReverbProperties& a, const FMOD::ReverbProperties& b)
{
    EXPECT_EQ(a.instance, b.instance);
    EXPECT_EQ(a.environment, b.environment);
    EXPECT_EQ(a.environmentDiffusion, b.environmentDiffusion);
    EXPECT_EQ(a.room, b.room);
    EXPECT_EQ(a.roomHF, b.roomHF);
    EXPECT_EQ(a.roomLF, b.roomLF);
    EXPECT_EQ(a.decayTime, b.decayTime);
    EXPECT_EQ(a.decayHFRatio, b.decayHFRatio);
    EXPECT_EQ(a.decayLFRatio, b.decayLFRatio);
    EXPECT_EQ(a.reflections, b.reflections);
    EXPECT_EQ(a.reflectionsDelay, b.reflectionsDelay);
    EXPECT_EQ(a.reverb, b.reverb);
    EXPECT_EQ(a.reverbDelay, b.reverbDelay);
    EXPECT_EQ(a.modulationTime, b.modulationTime);
    EXPECT_EQ(a.modulationDepth, b.modulationDepth);
    EXPECT_EQ(a.hfReference, b.hfReference);
    EXPECT_EQ(a.lfReference, b.lfReference);
    EXPECT_EQ(a.diffusion, b.diffusion);
    EXPECT_EQ(a.density, b.density);
    EXPECT_EQ(a.flags, b.flags);
}

class AudioReverbZoneTest : public AudioFixture
{
};

TEST_F(AudioReverbZoneTest, EveryPresetRowReachesTheKitFieldByField)
{
    GameObject& object = MakeObject("Zone", Vector3f(4.0f, 5.0f, 6.0f));
    AudioReverbZone& zone = Add<AudioReverbZone>(object);
    ASSERT_NE(zone.GetReverb(), nullptr);
    for (int preset = 0; preset < 27; ++preset)
    {
        SCOPED_TRACE(preset);
        const PresetRow& r = kRows[preset];
        // The initialiser follows the member order of the kit's struct. The five values a table
        // row does not carry (instance, room LF, decay LF ratio and the two references) are
        // written in between its columns.
        FMOD::ReverbProperties expected{0, r.environment, r.environmentDiffusion, r.room, r.roomHF, 0, r.decayTime, r.decayHFRatio, 1.0f,
                                        r.reflections, r.reflectionsDelay, r.reverb, r.reverbDelay, r.modulationTime, r.modulationDepth,
                                        5000.0f, 250.0f, r.diffusion, r.density, r.flags};
        zone.SetReverbPreset(preset);
        // The manager's update is used instead of a direct UpdateReverb(), so the zone must also
        // be in the manager's list for a new preset to arrive.
        Manager().Update();
        FMOD::ReverbProperties handed;
        ASSERT_EQ(zone.GetReverb()->getProperties(&handed), FMOD::kOK);
        ExpectSame(handed, expected);
    }
    // The object was placed at (4, 5, 6) before the zone was added; y = 5 shows that the
    // Transform's position reached the reverb as well as the properties.
    EXPECT_EQ(zone.GetReverb()->GetState()->position.y, 5.0f);
}

TEST_F(AudioReverbZoneTest, APresetPastTheTableUsesTheZonesOwnValues)
{
    AudioReverbZone& zone = Add<AudioReverbZone>(MakeObject("Zone"));
    AudioReverbZone::Custom& custom = zone.GetCustom();
    // The thirteen custom values all differ from one another, so two fields swapped on the way to
    // the kit cannot go unnoticed.
    custom.room = -500;
    custom.roomHF = -700;
    custom.roomLF = -30;
    custom.decayTime = 3.5f;
    custom.decayHFRatio = 0.4f;
    custom.reflections = -900;
    custom.reflectionsDelay = 0.05f;
    custom.reverb = 300;
    custom.reverbDelay = 0.02f;
    custom.hfReference = 4000.0f;
    custom.lfReference = 200.0f;
    custom.diffusion = 60.0f;
    custom.density = 70.0f;
    // The values not set above are instance 0, environment −1, environment diffusion 1, decay LF
    // ratio 1, modulation 0.25 and 0, and the flags. They equal those of the table's row for
    // preset 0.
    const FMOD::ReverbProperties expected{0, -1, 1.0f, -500, -700, -30, 3.5f, 0.4f, 1.0f, -900, 0.05f, 300, 0.02f, 0.25f, 0.0f,
                                          4000.0f, 200.0f, 60.0f, 70.0f, 0x33F};
    // The table ends at 26, so 27 is the first number past it; 28 and 1000 must give the same
    // custom values and not read beyond the rows.
    for (int preset : {27, 28, 1000})
    {
        SCOPED_TRACE(preset);
        zone.SetReverbPreset(preset);
        // Here the zone is updated directly, so the new preset reaches the kit without a pass of
        // the manager.
        zone.UpdateReverb();
        FMOD::ReverbProperties handed;
        ASSERT_EQ(zone.GetReverb()->getProperties(&handed), FMOD::kOK);
        ExpectSame(handed, expected);
    }
}

TEST_F(AudioReverbZoneTest, TheListenersDistanceToTheZoneWeighsItsReverb)
{
    GameObject& zoneObject = MakeObject("Zone", Vector3f(0.0f, 0.0f, 10.0f));
    AudioReverbZone& zone = Add<AudioReverbZone>(zoneObject);
    zone.SetMinDistance(2.0f);
    zone.SetMaxDistance(6.0f);
    zone.SetReverbPreset(7);
    GameObject& ears = MakeObject("Ears", Vector3f(0.0f, 0.0f, 10.0f));
    Add<AudioListener>(ears);
    // The zone stands at z = 10 with distances 2 and 6. At z = 14 the listener is 4 away, and (6 −
    // 4) ÷ (6 − 2) = 0.5; at z = 30 it is 20 away, past the maximum, so 0. The custom row at z =
    // 11 is 1 away, inside the minimum, and keeps full weight. Preset 0 weighs nothing even at the
    // centre.
    const struct
    {
        const char* name;
        float z;
        int preset;
        float weight;
    } rows[] = {
        {"at the centre", 10.0f, 7, 1.0f},
        {"half way out", 14.0f, 7, 0.5f},
        {"outside", 30.0f, 7, 0.0f},
        {"preset 0 is off", 10.0f, 0, 0.0f},
        {"a custom zone", 11.0f, 27, 1.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ears.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, row.z));
        zone.SetReverbPreset(row.preset);
        // The update hands over the moved listener and the new preset, and the block mixed next
        // comes before the weight is read. With these two calls swapped, a row would be mixed with
        // the settings of the row before.
        Manager().Update();
        Mix(1024);
        EXPECT_NEAR(KitState().reverbApplied.weight, row.weight, 1e-5f);
    }
    // The last row left the custom zone in force, with values this test did not set. The expected
    // gain belongs to a room of −1000 hundredths of a decibel, that is −10 dB: 10^(−0.5), about
    // 0.316.
    EXPECT_NEAR(KitState().reverbApplied.gain, std::pow(10.0f, -1000.0f / 2000.0f), 1e-5f);
}

TEST_F(AudioReverbZoneTest, AZoneHoldsAReverbOnlyWhileEnabled)
{
    GameObject& object = MakeObject("Zone");
    AudioReverbZone& zone = Add<AudioReverbZone>(object);
    EXPECT_NE(zone.GetReverb(), nullptr);
    // Disabling gives the kit's reverb up and enabling makes one available again, so a pointer
    // taken from GetReverb() must not be kept across a change of the enabled state.
    zone.SetEnabled(false);
    EXPECT_EQ(zone.GetReverb(), nullptr);
    zone.SetEnabled(true);
    EXPECT_NE(zone.GetReverb(), nullptr);
    zone.SetMinDistance(2.0f);
    // A maximum of 1 below the minimum of 2 is raised to the minimum instead of being refused.
    zone.SetMaxDistance(1.0f);
    EXPECT_EQ(zone.GetMaxDistance(), 2.0f);
    // NaN compares false with everything, so a plain comparison with the minimum cannot be relied
    // on to catch it; the stored 2 has to stay.
    zone.SetMaxDistance(std::nanf(""));
    EXPECT_EQ(zone.GetMaxDistance(), 2.0f);
}
} // namespace
