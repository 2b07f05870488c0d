/*
 * Holds the project-wide player options as a global manager and moves them between memory and the
 * serialized stream. The constructor supplies defaults, Transfer replaces them with stored values
 * in a fixed order, CheckConsistency clamps two of them, and AfterLoad settles the engine-wide
 * colour space if nothing has chosen one yet. Class-level hooks register renamed fields and pass
 * the default cursor to the cursor manager. The rename hook has to run before data with the old
 * names is read, the cursor hook only after the settings object sits in its manager slot. The two
 * accessors at the end look that slot up.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/CursorManager.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
    // Texture2D has no code of its own yet, so its reference names its type itself.
    const char* const kCursorTextureTypeName = "PPtr<Texture2D>";
}

// Stream order differs from index order: indexes 1, 2, 3 and 4 go first and index 0 (kOthers)
// last. A loop from 0 to kRatioCount would therefore put the flags under the wrong names. The
// closing Align pads after the five flags, so whatever follows the record starts on a boundary.
template<class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(supported[k4by3], "4:3");
    transfer.Transfer(supported[k5by4], "5:4");
    transfer.Transfer(supported[k16by10], "16:10");
    transfer.Transfer(supported[k16by9], "16:9");
    transfer.Transfer(supported[kOthers], "Others");
    transfer.Align();
}

// The initializers follow the declaration order in the header, which is the order C++ uses
// whatever is written here. Members left out build themselves: the strings start empty, and the
// aspect ratios start with all five flags true. The defaults already satisfy CheckConsistency, and
// a target resolution of 0 is not touched by ConvertTargetResolution.
PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_AndroidProfiler(false)
    , m_DefaultScreenOrientation(0)
    , m_TargetDevice(2)
    , m_TargetGlesGraphics(1)
    , m_TargetResolution(0)
    , m_AccelerometerFrequency(60)
    , m_CursorHotspot(0.0f, 0.0f)
    , m_DefaultScreenWidth(1024)
    , m_DefaultScreenHeight(768)
    , m_DefaultScreenWidthWeb(960)
    , m_DefaultScreenHeightWeb(600)
    , m_RenderingPath(1)
    , m_ActiveColorSpace(0)
    , m_MTRendering(true)
    , m_UseDX11(false)
    , m_IOSShowActivityIndicatorOnLoading(-1)
    , m_AndroidShowActivityIndicatorOnLoading(-1)
    , m_DisplayResolutionDialog(1)
    , m_AllowedAutorotate { true, true, true, true }
    , m_UseOSAutorotation(true)
    , m_Use32BitDisplayBuffer(true)
    , m_Use24BitDepthBuffer(false)
    , m_DefaultIsFullScreen(false)
    , m_RunInBackground(false)
    , m_CaptureSingleScreen(false)
    , m_OverrideIPodMusic(false)
    , m_UsePlayerLog(true)
    , m_StripPhysics(false)
    , m_ResizableWindow(false)
    , m_XboxSkinOnGPU(true)
    , m_XboxEnablePelmor(false)
    , m_XboxEnableKinect(false)
    , m_XboxEnableKinectAutoTracking(false)
    , m_XboxEnableFitness(false)
    , m_MacFullscreenMode(2)
    , m_XboxSpeechDB(0)
    , m_WiiHio2Usage(-1)
    , m_WiiLoadingScreenRectPlacement(0)
    , m_WiiLoadingScreenBackground(1.0f, 1.0f, 1.0f, 1.0f)
    , m_WiiLoadingScreenPeriod(1000)
    , m_WiiLoadingScreenRect(0.0f, 0.0f, 0.0f, 0.0f)
{
}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::AfterLoad(AfterLoadMode mode)
{
    GlobalGameManager::AfterLoad(mode);
    // Only the value -1 counts as undecided, so loading the settings again later does not switch a
    // colour space already in use. GetDesiredColorSpace reads the graphics capabilities, which
    // must be filled in by this point.
    if (::GetActiveColorSpace() == -1)
        ::SetActiveColorSpace(GetDesiredColorSpace());
}

// Out-of-range values go to the nearest bound instead of back to the default: a rendering path of
// 7 becomes 2 and one of -3 becomes 0.
void PlayerSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    if (m_RenderingPath < 0)
        m_RenderingPath = 0;
    if (m_RenderingPath > 2)
        m_RenderingPath = 2;
    if (m_ActiveColorSpace < 0)
        m_ActiveColorSpace = 0;
    if (m_ActiveColorSpace > 1)
        m_ActiveColorSpace = 1;
}

bool PlayerSettings::GetAllowedOrientation(int index) const
{
    // The count itself is out of range: 3 reads the last flag, 4 is refused before the array is
    // touched. The caller cannot tell a refused index from a forbidden orientation by the result
    // alone.
    if (index < 0 || index >= kAllowedOrientationCount)
    {
        ErrorString("orientation out of range");
        return false;
    }
    return m_AllowedAutorotate[index];
}

int PlayerSettings::GetDesiredColorSpace() const
{
    // The fallback leaves the member alone: a stored 1 on a device without linear support yields 0
    // here, yet is still written out as 1.
    return gGraphicsCaps.supportsLinearColorSpace ? m_ActiveColorSpace : 0;
}

// Running this repeatedly is harmless, because its results, 0 and 6, match neither test. That
// matters since reading, writing and reference remapping can each call it on the same object. The
// else keeps it to one conversion per call.
void PlayerSettings::ConvertTargetResolution()
{
    if (m_TargetResolution == 2)
        m_TargetResolution = 0;
    else if (m_TargetResolution == 1)
        m_TargetResolution = 6;
}

void PlayerSettings::InitializeClass()
{
    // The old name comes before the new one, and the new one must match the string Transfer uses
    // for the field exactly.
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::PostInitializeClass()
{
    // The pointer form is used because slot 0 may still be empty, in which case the cursor is left
    // as it is.
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    // Found in memory or else loaded; a null reference or an object that cannot be loaded gives
    // no texture, and SetCursor then keeps what it has.
    Object* texture = InstanceIDToObject(settings->m_DefaultCursor.GetInstanceID());
    GetCursorManager().SetCursor(texture, settings->m_CursorHotspot.x, settings->m_CursorHotspot.y);
}

void PlayerSettings::CleanupClass()
{
    // The rename registry has no removal: its entries stay until the process exits, so there is
    // nothing to undo here.
}

void PlayerSettings::RegisterClass()
{
    // The base class has to be known before this class names it as its parent; the test avoids
    // registering it twice.
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "PlayerSettings", sizeof(PlayerSettings),
                              &ProduceObject<PlayerSettings>, false);
}

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);

    // A reference added to this class must be visited in this branch too, because the return skips
    // the full list below. The code after the branch is still compiled for the remapping type, as
    // it is not in an else.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.TransferWithTypeString(m_DefaultCursor, "defaultCursor", kCursorTextureTypeName);
        ConvertTargetResolution();
        return;
    }

    transfer.SetVersion(2);
    transfer.Transfer(m_AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(m_DefaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(m_TargetDevice, "targetDevice");
    transfer.Transfer(m_TargetGlesGraphics, "targetGlesGraphics");
    // The member goes out before it is converted: a value of 1 is stored as 1 and becomes 6 in
    // memory, so a second write stores 6.
    transfer.Transfer(m_TargetResolution, "targetResolution");
    // Reading and writing convert the old codes, writing after the stored value went out.
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
        ConvertTargetResolution();
    transfer.Transfer(m_AccelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(m_CompanyName, "companyName");
    transfer.Transfer(m_ProductName, "productName");
    transfer.TransferWithTypeString(m_DefaultCursor, "defaultCursor", kCursorTextureTypeName);
    transfer.Transfer(m_CursorHotspot, "cursorHotspot");
    transfer.Transfer(m_DefaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(m_DefaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(m_DefaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(m_DefaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Align();
    transfer.Transfer(m_IOSShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(m_AndroidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(m_DisplayResolutionDialog, "displayResolutionDialog");
    // Seven one-byte flags run from here to the next Align. A flag added or removed changes the
    // layout of the data.
    transfer.Transfer(m_AllowedAutorotate[kAllowPortrait], "allowedAutorotateToPortrait");
    transfer.Transfer(m_AllowedAutorotate[kAllowPortraitUpsideDown], "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(m_AllowedAutorotate[kAllowLandscapeRight], "allowedAutorotateToLandscapeRight");
    transfer.Transfer(m_AllowedAutorotate[kAllowLandscapeLeft], "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(m_UseOSAutorotation, "useOSAutorotation");
    transfer.Transfer(m_Use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(m_Use24BitDepthBuffer, "use24BitDepthBuffer");
    transfer.Align();
    transfer.Transfer(m_DefaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(m_RunInBackground, "runInBackground");
    transfer.Transfer(m_CaptureSingleScreen, "captureSingleScreen");
    // The spaces belong to the stored field name, so tidying it would need a rename entry like
    // those in InitializeClass.
    transfer.Transfer(m_OverrideIPodMusic, "Override IPod Music");
    transfer.Transfer(m_UsePlayerLog, "usePlayerLog");
    transfer.Transfer(m_StripPhysics, "stripPhysics");
    transfer.Transfer(m_ResizableWindow, "resizableWindow");
    // A byte that keeps its place (and a "bool" node): read and dropped, written as 0.
    bool reserved = false;
    transfer.Transfer(reserved, "reserved");
    transfer.Transfer(m_XboxSkinOnGPU, "xboxSkinOnGPU");
    transfer.Transfer(m_XboxEnablePelmor, "xboxEnablePelmor");
    transfer.Transfer(m_XboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(m_XboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(m_XboxEnableFitness, "xboxEnableFitness");
    // Closes a run of thirteen one-byte flags, of which the reserved byte is the eighth; without
    // it the five Xbox flags would each move down by one.
    transfer.Align();
    transfer.Transfer(m_MacFullscreenMode, "macFullscreenMode");
    transfer.TransferWithTypeString(m_XboxSpeechDB, "xboxSpeechDB", "UInt32");
    transfer.Transfer(m_WiiHio2Usage, "wiiHio2Usage");
    transfer.Transfer(m_WiiLoadingScreenRectPlacement, "wiiLoadingScreenRectPlacement");
    transfer.Transfer(m_WiiLoadingScreenBackground, "wiiLoadingScreenBackground");
    transfer.Transfer(m_WiiLoadingScreenPeriod, "wiiLoadingScreenPeriod");
    transfer.Transfer(m_WiiLoadingScreenFileName, "wiiLoadingScreenFileName");
    transfer.Transfer(m_WiiLoadingScreenRect, "wiiLoadingScreenRect");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
}

// Placed after both Transfer bodies, since a template can only be instantiated where its
// definition is visible.
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings& GetPlayerSettings()
{
    return static_cast<PlayerSettings&>(GetGameManager(kPlayerSettingsSlot));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    // A null from an empty slot stays null through the cast. The cast does not check the type, so
    // slot 0 must hold nothing but a PlayerSettings.
    return static_cast<PlayerSettings*>(FindGameManager(kPlayerSettingsSlot));
}
