#pragma once
// PlayerSettings: the project-wide player options: screen size and orientation defaults, the
// allowed autorotations, display buffer depths, the rendering path and colour space, the
// accelerometer rate, the default cursor, and options kept for other targets (stored, unused
// here). A global game manager in manager-table slot 0, read from "mainData" with the other
// global managers. Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <string>

class Texture2D;

// Which screen aspect ratios the player supports, five flags. The stream carries "4:3",
// "5:4", "16:10", "16:9" and then "Others", followed by alignment.
struct AspectRatios
{
    enum Ratio
    {
        kOthers = 0,
        k4by3 = 1,
        k5by4 = 2,
        k16by10 = 3,
        k16by9 = 4,
        kRatioCount = 5,
    };

    bool supported[kRatioCount] = { true, true, true, true, true };

    // A record without references (what DECLARE_SERIALIZE_NO_PPTR declares).
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class PlayerSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(PlayerSettings);

    // Indexes of GetAllowedOrientation.
    enum AllowedOrientation
    {
        kAllowPortrait = 0,
        kAllowPortraitUpsideDown = 1,
        kAllowLandscapeRight = 2,
        kAllowLandscapeLeft = 3,
        kAllowedOrientationCount = 4,
    };

    PlayerSettings(MemLabelId label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    int GetClassID() const override { return kClassID; }
    // An undecided engine-wide colour space (-1) becomes GetDesiredColorSpace; a decided one is
    // left alone.
    void AfterLoad(AfterLoadMode mode) override;
    // m_RenderingPath into [0, 2], m_ActiveColorSpace into [0, 1].
    void CheckConsistency() override;

    // Version 2; the fifty fields in their stream order. Reading converts the old
    // "targetResolution" codes (2 becomes 0, 1 becomes 6), and so do the write pass (after
    // writing the stored value) and the reference remapping, which visits "defaultCursor" only.
    DECLARE_OBJECT_SERIALIZE()

    // Registers the old names of the two web screen-size fields with the field rename registry.
    static void InitializeClass();
    // Hands the default cursor and its hot spot to the cursor manager when the manager exists
    // and the cursor texture can be found or loaded.
    static void PostInitializeClass();
    // Nothing to undo: the rename registry keeps its entries until the process exits.
    static void CleanupClass();
    static void RegisterClass();

    // The allowed-autorotation flag of portrait (0), portrait upside down (1), landscape right
    // (2) or landscape left (3). Any other index logs "orientation out of range" and gives false.
    bool GetAllowedOrientation(int index) const;
    // m_ActiveColorSpace when the graphics device supports linear space, else 0 (gamma).
    int GetDesiredColorSpace() const;

    // Readers of the other areas.
    int GetDefaultScreenOrientation() const { return m_DefaultScreenOrientation; }
    void SetDefaultScreenOrientation(int orientation) { m_DefaultScreenOrientation = orientation; }
    int GetTargetDevice() const { return m_TargetDevice; }
    int GetTargetGlesGraphics() const { return m_TargetGlesGraphics; }
    void SetTargetGlesGraphics(int target) { m_TargetGlesGraphics = target; }
    int GetTargetResolution() const { return m_TargetResolution; }
    void SetTargetResolution(int code) { m_TargetResolution = code; }
    int GetAccelerometerFrequency() const { return m_AccelerometerFrequency; }
    const std::string& GetCompanyName() const { return m_CompanyName; }
    const std::string& GetProductName() const { return m_ProductName; }
    const PPtr<Texture2D>& GetDefaultCursor() const { return m_DefaultCursor; }
    const Vector2f& GetCursorHotspot() const { return m_CursorHotspot; }
    int GetDefaultScreenWidth() const { return m_DefaultScreenWidth; }
    int GetDefaultScreenHeight() const { return m_DefaultScreenHeight; }
    int GetDefaultScreenWidthWeb() const { return m_DefaultScreenWidthWeb; }
    int GetDefaultScreenHeightWeb() const { return m_DefaultScreenHeightWeb; }
    int GetRenderingPath() const { return m_RenderingPath; }
    int GetIOSShowActivityIndicatorOnLoading() const { return m_IOSShowActivityIndicatorOnLoading; }
    bool GetUseOSAutorotation() const { return m_UseOSAutorotation; }
    bool GetUse32BitDisplayBuffer() const { return m_Use32BitDisplayBuffer; }
    bool GetUse24BitDepthBuffer() const { return m_Use24BitDepthBuffer; }
    bool GetRunInBackground() const { return m_RunInBackground; }
    void SetRunInBackground(bool run) { m_RunInBackground = run; }
    bool GetOverrideIPodMusic() const { return m_OverrideIPodMusic; }
    const AspectRatios& GetSupportedAspectRatios() const { return m_SupportedAspectRatios; }
    // Run-time values for scripts (empty in this player); not serialized.
    const std::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
    const std::string& GetSrcValue() const { return m_SrcValue; }

private:
    // Old stored codes of the target resolution to the current ones.
    void ConvertTargetResolution();

    // In stream order.
    bool m_AndroidProfiler;
    int m_DefaultScreenOrientation;
    int m_TargetDevice;
    int m_TargetGlesGraphics;         // 1 allows only OpenGL ES 2.0 contexts, 0 only 1.1
    int m_TargetResolution;
    int m_AccelerometerFrequency;     // Hz; below 1 no accelerometer updates
    std::string m_CompanyName;
    std::string m_ProductName;
    PPtr<Texture2D> m_DefaultCursor;
    Vector2f m_CursorHotspot;         // pixels
    int m_DefaultScreenWidth;
    int m_DefaultScreenHeight;
    int m_DefaultScreenWidthWeb;
    int m_DefaultScreenHeightWeb;
    int m_RenderingPath;
    int m_ActiveColorSpace;           // 0 gamma, 1 linear
    bool m_MTRendering;
    bool m_UseDX11;
    int m_IOSShowActivityIndicatorOnLoading;   // activity-indicator style; below 0 none
    int m_AndroidShowActivityIndicatorOnLoading;
    int m_DisplayResolutionDialog;
    bool m_AllowedAutorotate[kAllowedOrientationCount];
    bool m_UseOSAutorotation;
    bool m_Use32BitDisplayBuffer;
    bool m_Use24BitDepthBuffer;
    bool m_DefaultIsFullScreen;
    bool m_RunInBackground;
    bool m_CaptureSingleScreen;
    bool m_OverrideIPodMusic;
    bool m_UsePlayerLog;
    bool m_StripPhysics;
    bool m_ResizableWindow;
    bool m_XboxSkinOnGPU;
    bool m_XboxEnablePelmor;
    bool m_XboxEnableKinect;
    bool m_XboxEnableKinectAutoTracking;
    bool m_XboxEnableFitness;
    int m_MacFullscreenMode;
    uint32_t m_XboxSpeechDB;
    int m_WiiHio2Usage;
    int m_WiiLoadingScreenRectPlacement;
    ColorRGBAf m_WiiLoadingScreenBackground;
    int m_WiiLoadingScreenPeriod;
    std::string m_WiiLoadingScreenFileName;
    Rectf m_WiiLoadingScreenRect;
    AspectRatios m_SupportedAspectRatios;

    std::string m_AbsoluteURL;
    std::string m_SrcValue;
};

// The player settings of the manager table; the caller knows they exist.
PlayerSettings& GetPlayerSettings();
// The player settings, or null when slot 0 is empty (before the global managers are loaded).
PlayerSettings* GetPlayerSettingsPtr();
