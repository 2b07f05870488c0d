// Internal calls of MirelEngine.WWW over the engine's download interface. The managed object
// holds one reference to its download in its IntPtr field m_Ptr from InitWWW until DestroyWWW.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ManagedFieldTable.h"
#include "Runtime/ExportGenerated/WWWBindings.h"

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Network/WWW.h"

#include <mono/metadata/class.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <string>

namespace
{
// The finaliser thread reaches this too (DestroyWWW): the table keeps a cache per thread.
const ManagedFieldTable<1> s_DownloadField({"m_Ptr"});

// Looks the field up through the class of the object; the callers below allow for a null answer.
MonoClassField* DownloadField(MonoObject* self)
{
    return s_DownloadField.FieldsOf(self)[0];
}

// Gives the raw pointer without adding a reference: the object's own reference keeps the download
// alive. Null means disposed, not yet started, or no such field.
WWW* GetDownload(MonoObject* self)
{
    MonoClassField* field = DownloadField(self);
    WWW* download = nullptr;
    if (field != nullptr)
        mono_field_get_value(self, field, &download);
    return download;
}

void SetDownload(MonoObject* self, WWW* download)
{
    if (MonoClassField* field = DownloadField(self))
        mono_field_set_value(self, field, &download);
}

// Used by the property getters, which raise after disposal; DestroyWWW uses the plain form so that
// a repeated call does nothing.
WWW& GetDownloadOrRaise(MonoObject* self)
{
    WWW* download = GetDownload(self);
    if (download == nullptr)
        RaiseNullReferenceExceptionFormat("WWW class has already been disposed.");
    return *download;
}

void WWW_CUSTOM_DestroyWWW(MonoObject* self, MonoBoolean cancel)
{
    WWW* download = GetDownload(self);
    if (download == nullptr)
        return;
    if (cancel)
        download->Cancel();
    // The field is cleared before the reference is given up, so the managed object does not keep a
    // pointer to a download that Release may have freed.
    SetDownload(self, nullptr);
    download->Release();
}

MonoBoolean WWW_Get_Custom_PropIsDone(MonoObject* self)
{
    return GetDownloadOrRaise(self).IsDone() ? 1 : 0;
}

MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    const std::string error = GetDownloadOrRaise(self).GetError();
    // No error is reported to the script as null, not as an empty string.
    return error.empty() ? nullptr : ScriptingStringNewFromStdString(error);
}

MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    WWW& download = GetDownloadOrRaise(self);
    // Until the download is done the script gets an empty array; the size and data are read only
    // afterwards.
    const bool done = download.IsDone();
    const int size = done ? static_cast<int>(download.GetSize()) : 0;
    MonoArray* bytes = ScriptingArrayNew(mono_get_byte_class(), size);
    if (bytes != nullptr && size > 0)
        std::memcpy(ScriptingArrayElements(bytes, 1), download.GetData(), static_cast<size_t>(size));
    return bytes;
}

float WWW_Get_Custom_PropProgress(MonoObject* self)
{
    return GetDownloadOrRaise(self).GetProgress();
}

MonoString* WWW_Get_Custom_PropResponseHeadersString(MonoObject* self)
{
    return ScriptingStringNewFromStdString(GetDownloadOrRaise(self).GetResponseHeaders());
}

// Creates and retains the new download first, then lets the old one go and stores the new pointer.
// The old one is cancelled as well as released.
void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers)
{
    std::vector<std::string> texts;
    const int count = ScriptingArrayLength(headers);
    for (int i = 0; i < count; ++i)
        texts.push_back(ScriptingStringToStdString(mono_array_get(headers, MonoString*, i)));
    const WWWHeaders pairs = PairRequestHeaders(texts);

    const uint8_t* body = nullptr;
    // A length of -1 with a null body marks a request without post data, which keeps it apart from
    // an empty array, whose length is 0.
    int bodyLength = -1;
    if (postData != nullptr)
    {
        bodyLength = ScriptingArrayLength(postData);
        body = static_cast<const uint8_t*>(ScriptingArrayElements(postData, 1));
    }
    WWW* download = CreateWWW(ScriptingStringToStdString(url).c_str(), body, bodyLength, pairs, false, 0, 0);
    // This is the reference the managed object owns and DestroyWWW later releases.
    download->Retain();
    // A second start lets the first download go rather than leaking it.
    WWW_CUSTOM_DestroyWWW(self, 1);
    SetDownload(self, download);
}
}

WWWHeaders PairRequestHeaders(const std::vector<std::string>& texts)
{
    WWWHeaders headers;
    // Names and values alternate. Testing i + 1 also avoids the unsigned wrap of size() - 1 on an
    // empty list. The texts A, 1, B give only A = 1, as the unpaired B is dropped; a repeated name
    // keeps its later value.
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        headers[texts[i]] = texts[i + 1];
    return headers;
}

MIREL_INTERNAL_CALL(WWW, DestroyWWW, WWW_CUSTOM_DestroyWWW)
MIREL_INTERNAL_CALL(WWW, get_isDone, WWW_Get_Custom_PropIsDone)
MIREL_INTERNAL_CALL(WWW, get_error, WWW_Get_Custom_PropError)
MIREL_INTERNAL_CALL(WWW, get_bytes, WWW_Get_Custom_PropBytes)
MIREL_INTERNAL_CALL(WWW, get_progress, WWW_Get_Custom_PropProgress)
MIREL_INTERNAL_CALL(WWW, get_responseHeadersString, WWW_Get_Custom_PropResponseHeadersString)
MIREL_INTERNAL_CALL(WWW, InitWWW, WWW_CUSTOM_InitWWW)
