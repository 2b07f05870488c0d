// Internal calls of MirelEngine.Camera, over the scene-rendering area's camera.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/object.h>

#include <cstdint>
#include <vector>

namespace
{
// The on-screen cameras, then those rendering into a texture, in list order; entries that no
// longer resolve are left out.
MonoArray* Camera_Get_Custom_PropAllCameras()
{
    const RenderManager& renderManager = GetRenderManager();
    std::vector<Camera*> cameras;
    // Both lists go through one loop by address, so neither is copied and both get the same
    // filter. The lists hold ids, not pointers, so each id has to be looked up before use. With
    // on-screen ids 4 and 9, off-screen id 7 and no camera found for 9, the result is 4, 7.
    for (const RenderManager::CameraList* list : {&renderManager.GetOnscreenCameras(), &renderManager.GetOffscreenCameras()})
        for (int32_t id : *list)
            if (Camera* camera = renderManager.FindCamera(id))
                cameras.push_back(camera);
    MonoManager* manager = GetMonoManagerPtr();
    // Sized from the cameras that resolved, not from the id lists, so the loop below fills every
    // slot and scripts see no gaps.
    MonoArray* array = ScriptingArrayNew(manager != nullptr ? manager->GetCommonClasses().camera : nullptr, static_cast<int>(cameras.size()));
    if (array == nullptr)
        return nullptr;
    // Storing through mono_array_setref, not a plain write, lets Mono's garbage collector track
    // the reference.
    for (size_t i = 0; i < cameras.size(); ++i)
        mono_array_setref(array, i, GetScriptingWrapper(cameras[i]));
    return array;
}

// A record of more than 16 bytes comes back through a pointer to the caller's record, passed
// before the arguments.
void Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(Ray* result, MonoObject* self, const Vector3f* position)
{
    // Resolved before the caller's record is written, so a raise leaves that record untouched.
    Camera* camera = ScriptingWrapperToOrRaise<Camera>(self);
    *result = camera->ScreenPointToRay(*position);
}

int Camera_Get_Custom_PropClearFlags(MonoObject* self)
{
    return ScriptingWrapperToOrRaise<Camera>(self)->GetClearFlags();
}

MonoObject* Camera_Get_Custom_PropTargetTexture(MonoObject* self)
{
    return GetScriptingWrapper(ScriptingWrapperToOrRaise<Camera>(self)->GetTargetTexture());
}

// Here the caller's record follows self, whereas ScreenPointToRay takes it first.
void Camera_CUSTOM_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = ScriptingWrapperToOrRaise<Camera>(self)->GetScreenViewportRect(true);
}

void Camera_CUSTOM_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf* value)
{
    ScriptingWrapperToOrRaise<Camera>(self)->SetBackgroundColor(*value);
}

int Camera_Get_Custom_PropCullingMask(MonoObject* self)
{
    // The cast keeps the bits: a mask with all 32 set reaches scripts as -1.
    return static_cast<int>(ScriptingWrapperToOrRaise<Camera>(self)->GetCullingMask());
}

float Camera_Get_Custom_PropFarClipPlane(MonoObject* self)
{
    return ScriptingWrapperToOrRaise<Camera>(self)->GetFar();
}
}

// Mono does not check a native function's signature against the managed declaration, so parameter
// order and types above must be kept in step with it by hand.
MIREL_INTERNAL_CALL(Camera, get_allCameras, Camera_Get_Custom_PropAllCameras)
MIREL_INTERNAL_CALL(Camera, INTERNAL_CALL_ScreenPointToRay, Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay)
MIREL_INTERNAL_CALL(Camera, get_clearFlags, Camera_Get_Custom_PropClearFlags)
MIREL_INTERNAL_CALL(Camera, get_targetTexture, Camera_Get_Custom_PropTargetTexture)
MIREL_INTERNAL_CALL(Camera, INTERNAL_get_pixelRect, Camera_CUSTOM_INTERNAL_get_pixelRect)
MIREL_INTERNAL_CALL(Camera, INTERNAL_set_backgroundColor, Camera_CUSTOM_INTERNAL_set_backgroundColor)
MIREL_INTERNAL_CALL(Camera, get_cullingMask, Camera_Get_Custom_PropCullingMask)
MIREL_INTERNAL_CALL(Camera, get_farClipPlane, Camera_Get_Custom_PropFarClipPlane)
