// Internal calls of MirelEngine.GUILayer, over the camera area's GUI layer.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Mono/ScriptingWrapper.h"

namespace
{
// Only x and y of the position count; the element comes back as its managed object or null.
MonoObject* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition)
{
    GUILayer* layer = ScriptingWrapperToOrRaise<GUILayer>(self);
    return GetScriptingWrapper(layer->HitTest(Vector3f(screenPosition->x, screenPosition->y, 0.0f)));
}
}

MIREL_INTERNAL_CALL(GUILayer, INTERNAL_CALL_HitTest, GUILayer_CUSTOM_INTERNAL_CALL_HitTest)
