/*
 * Turns a queued native message parameter into a managed object and sends it to a game object's
 * scripts. SendMessageParamToScriptObject and Convert call each other: the first counts the
 * nesting level, the second switches on the parameter type and goes back through the first for
 * each array element. The queue reaches this code through the function pointer that
 * InstallSendMessageToScripts sets or clears.
 */
#include "Runtime/Mono/SendMessageToScripts.h"

#include "PlatformDependent/iPhonePlayer/Input/SendMessageQueue.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingUtility.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace
{
// Levels of arrays being converted; main thread only, like the conversion.
int s_Depth = 0;
const int kMaxDepth = 10;

MonoObject* Convert(const SendMessageParam& parameter)
{
    MonoDomain* domain = mono_domain_get();
    switch (parameter.type)
    {
    case SendMessageParam::kInt:
    {
        int32_t value = parameter.intValue;
        return mono_value_box(domain, mono_get_int32_class(), &value);
    }
    case SendMessageParam::kFloat:
    {
        float value = parameter.floatValue;
        return mono_value_box(domain, mono_get_single_class(), &value);
    }
    case SendMessageParam::kString:
        return reinterpret_cast<MonoObject*>(ScriptingStringNewLength(parameter.stringValue.data(), static_cast<int>(parameter.stringValue.size())));
    case SendMessageParam::kArray:
    {
        const int count = static_cast<int>(parameter.elements.size());
        // Held on this thread's stack while the elements are made: the collector pins it.
        MonoArray* array = ScriptingArrayNew(mono_get_object_class(), count);
        if (array == nullptr)
            return nullptr;
        // Each element passes the depth check again, so one nested too deep becomes a null entry
        // and the array keeps its length.
        for (int i = 0; i < count; ++i)
            mono_array_setref(array, i, SendMessageParamToScriptObject(parameter.elements[static_cast<size_t>(i)]));
        return reinterpret_cast<MonoObject*>(array);
    }
    default:
        return nullptr;
    }
}
}

MonoObject* SendMessageParamToScriptObject(const SendMessageParam& parameter)
{
    // The level counts scalars as well as arrays: an int inside ten nested arrays is at level 11
    // and gives null. Both exits undo the increment, or later messages would start at a wrong
    // level.
    if (++s_Depth > kMaxDepth)
    {
        --s_Depth;
        return nullptr;
    }
    MonoObject* object = Convert(parameter);
    --s_Depth;
    return object;
}

bool SendMessageParamToScripts(GameObject& gameObject, const char* methodName, const SendMessageParam& parameter)
{
    return SendMessageToGameObject(gameObject, methodName, SendMessageParamToScriptObject(parameter));
}

void InstallSendMessageToScripts(bool install)
{
    SetSendMessageToScripts(install ? &SendMessageParamToScripts : nullptr);
}
