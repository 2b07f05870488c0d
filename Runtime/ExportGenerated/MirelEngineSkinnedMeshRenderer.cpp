// Internal calls of MirelEngine.SkinnedMeshRenderer: bones, root bone, quality, mesh, bounds and
// baking, over Runtime/Filters/Deformation/SkinnedMeshRenderer.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/object.h>

#include <vector>

namespace
{
// Lets scripts read and change a skinned mesh renderer. Every binding first turns the managed self
// into the native renderer through this helper, which raises when it cannot, so the dereference is
// reached only with a usable pointer. Values then pass to the renderer's own accessors; engine
// objects go out as managed wrappers and come back as native pointers, while bones come back as
// instance IDs. The bindings hold no state of their own, so what a getter returns is whatever the
// renderer reports at that moment.
SkinnedMeshRenderer& SkinOf(MonoObject* self)
{
    return *ScriptingWrapperToOrRaise<SkinnedMeshRenderer>(self);
}

// One element per bone reference; a bone that does not resolve is a null element.
MonoArray* SkinnedMeshRenderer_Get_Custom_PropBones(MonoObject* self)
{
    const std::vector<PPtr<Transform>>& bones = SkinOf(self).GetBones();
    // Typed as an array of the Transform scripting class and sized to the full bone list,
    // unresolved bones included.
    MonoArray* array = ScriptingArrayNew(ScriptingClassForClassID(ClassID(Transform)), static_cast<int>(bones.size()));
    if (array == nullptr)
        return nullptr;
    // Indices must stay in step with the renderer's list, so a missing bone leaves a gap: A,
    // missing, C reads as A, null, C. The elements are managed references, so they are stored with
    // mono_array_setref, which tells the collector about the write.
    for (size_t i = 0; i < bones.size(); ++i)
        mono_array_setref(array, i, GetScriptingWrapper(bones[i].Get()));
    return array;
}

// The elements' instance IDs (0 for a null element); a null array clears the bones.
void SkinnedMeshRenderer_Set_Custom_PropBones(MonoObject* self, MonoArray* value)
{
    // Resolved before the vector is built, so an unusable self raises while there is no local list
    // to release.
    SkinnedMeshRenderer& renderer = SkinOf(self);
    std::vector<PPtr<Transform>> bones;
    // A null array counts as length 0, so the loop is skipped and SetBones receives an empty list.
    const int count = value != nullptr ? ScriptingArrayLength(value) : 0;
    bones.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = mono_array_get(value, MonoObject*, i);
        // Only the ID is recorded, at the same index as the script's element; the bones getter
        // turns it back into an object through Get.
        bones[static_cast<size_t>(i)].SetInstanceID(element != nullptr ? ScriptingWrapperInstanceID(element) : 0);
    }
    // Handed over once, after every slot is filled, so the renderer never sees a partly converted
    // list.
    renderer.SetBones(bones);
}

MonoObject* SkinnedMeshRenderer_Get_Custom_PropRootBone(MonoObject* self)
{
    return GetScriptingWrapper(SkinOf(self).GetRootBone());
}

void SkinnedMeshRenderer_Set_Custom_PropRootBone(MonoObject* self, MonoObject* value)
{
    // The value takes the plain conversion, not the raising one used for self, and its result goes
    // straight to the renderer; the shared mesh setter does the same.
    SkinOf(self).SetRootBone(ScriptingWrapperTo<Transform>(value));
}

int SkinnedMeshRenderer_Get_Custom_PropQuality(MonoObject* self)
{
    return SkinOf(self).GetQuality();
}

void SkinnedMeshRenderer_Set_Custom_PropQuality(MonoObject* self, int value)
{
    SkinOf(self).SetQuality(value);
}

MonoObject* SkinnedMeshRenderer_Get_Custom_PropSharedMesh(MonoObject* self)
{
    return GetScriptingWrapper(SkinOf(self).GetMesh());
}

void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* value)
{
    SkinOf(self).SetMesh(ScriptingWrapperTo<Mesh>(value));
}

MonoBoolean SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(MonoObject* self)
{
    return SkinOf(self).GetUpdateWhenOffscreen();
}

void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(MonoObject* self, MonoBoolean value)
{
    // A managed bool arrives as a byte, and any non-zero value counts as true.
    SkinOf(self).SetUpdateWhenOffscreen(value != 0);
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = SkinOf(self).GetLocalBounds();
}

void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB* value)
{
    // Bounds cross by pointer in both directions: the getter fills the caller's storage, and this
    // setter reads from it without changing it.
    SkinOf(self).SetLocalBounds(*value);
}

void SkinnedMeshRenderer_CUSTOM_BakeMesh(MonoObject* self, MonoObject* mesh)
{
    SkinnedMeshRenderer& renderer = SkinOf(self);
    // BakeMesh takes a reference, so the target mesh must resolve or the call raises. The renderer
    // is resolved first, so when both are unusable the error is about the renderer.
    renderer.BakeMesh(*ScriptingWrapperToOrRaise<Mesh>(mesh));
}
}

// The names are the managed side's method names, with get_ and set_ for property accessors, and
// must match its declarations exactly for the runtime to bind them.
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, get_bones, SkinnedMeshRenderer_Get_Custom_PropBones)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, set_bones, SkinnedMeshRenderer_Set_Custom_PropBones)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, get_rootBone, SkinnedMeshRenderer_Get_Custom_PropRootBone)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, set_rootBone, SkinnedMeshRenderer_Set_Custom_PropRootBone)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, get_quality, SkinnedMeshRenderer_Get_Custom_PropQuality)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, set_quality, SkinnedMeshRenderer_Set_Custom_PropQuality)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, get_sharedMesh, SkinnedMeshRenderer_Get_Custom_PropSharedMesh)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, set_sharedMesh, SkinnedMeshRenderer_Set_Custom_PropSharedMesh)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, get_updateWhenOffscreen, SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, set_updateWhenOffscreen, SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, INTERNAL_get_localBounds, SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, INTERNAL_set_localBounds, SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds)
MIREL_INTERNAL_CALL(SkinnedMeshRenderer, BakeMesh, SkinnedMeshRenderer_CUSTOM_BakeMesh)
