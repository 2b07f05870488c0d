// The TextAsset and MirelLogWriter bindings.
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Shaders/TextAssets/TextAsset.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>

#include <string>

namespace
{
// Checks how a native TextAsset appears to scripts as text and as bytes, what its getters do once
// the native side is gone, and that the managed log writer passes text on unchanged. Assets are
// made natively and reached through their scripting wrapper, which the getters take as self. A
// wrapper is a separate object from its asset, so the tests delete the asset themselves.
class TextAssetBindingsTest : public EngineCallTest
{
protected:
    // The caller owns the asset and deletes it with DeleteObjectWithLabel.
    TextAsset* NewTextAsset(const std::string& contents)
    {
        TextAsset* asset = static_cast<TextAsset*>(CreateObjectOfClass(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault));
        asset->SetScriptText(contents, true);
        return asset;
    }

    std::string Bytes(MonoObject* self)
    {
        MonoArray* bytes = reinterpret_cast<MonoArray*>(Call("TextAsset", "get_bytes", self, nullptr, 0));
        if (bytes == nullptr)
            return "<none>";
        return std::string(static_cast<const char*>(ScriptingArrayElements(bytes, 1)), static_cast<size_t>(ScriptingArrayLength(bytes)));
    }
};
}

TEST_F(TextAssetBindingsTest, TextStopsAtAZeroByte_BytesHoldEverything)
{
    struct Case
    {
        const char* name;
        std::string contents;
        std::string text;
    };
    // The explicit lengths matter: without the 5, std::string would stop at the zero byte and the
    // row would test plain "ab". As written, the text is "ab" while the bytes are all five.
    const Case cases[] = {
        {"zero byte inside", std::string("ab\0cd", 5), "ab"},
        {"UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"leading zero", std::string("\0x", 2), ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextAsset* asset = NewTextAsset(c.contents);
        MonoObject* self = GetScriptingWrapper(asset);
        EXPECT_EQ(CallString("TextAsset", "get_text", self), c.text);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(Bytes(self), c.contents);
        // ToString prints the text.
        void* arguments[] = {self};
        MonoObject* printed = InvokeTestStatic("BindingsProbe", "TextAssetToString", arguments, 1);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(printed)), c.text);
        DeleteObjectWithLabel(asset);
    }
}

TEST_F(TextAssetBindingsTest, GoneOrUnboundAssetRaisesNullReference)
{
    TextAsset* doomed = NewTextAsset("x");
    MonoObject* wrapper = GetScriptingWrapper(doomed);
    // Pinning keeps the wrapper alive and in place, so the raw pointer stays usable after its
    // asset is deleted.
    const ScriptingGCHandle keep = ScriptingGCHandleNewPinned(wrapper);
    // Cuts the asset's link to the wrapper before the asset goes.
    doomed->SetScriptObject(nullptr);
    DeleteObjectWithLabel(doomed);
    // mono_object_new allocates without running a constructor, so nothing has bound this object to
    // a native asset.
    MonoObject* unbound = mono_object_new(mono_domain_get(), EngineClass("TextAsset"));
    for (MonoObject* self : {wrapper, unbound})
    {
        Call("TextAsset", "get_text", self, nullptr, 0);
        EXPECT_EQ(raised, "System.NullReferenceException");
        Call("TextAsset", "get_bytes", self, nullptr, 0);
        EXPECT_EQ(raised, "System.NullReferenceException");
    }
    ScriptingGCHandleFree(keep);
}

TEST_F(TextAssetBindingsTest, LogWriterSendsEachWriteToTheConsole)
{
    // The tests' module loaded first: loading it prints a line of its own.
    ASSERT_NE(GetTestScriptsImage(), nullptr);
    // Capturing starts here, after the module load, so that its line stays out of the comparison.
    ConsoleCapture console;
    void* none[] = {nullptr};
    Call("MirelLogWriter", "WriteStringToMirelLog", none, 1);
    EXPECT_EQ(raised, "");
    // Used as a format, this text would come out changed or read a missing argument.
    void* text[] = {ScriptingStringNew("100% %s")};
    Call("MirelLogWriter", "WriteStringToMirelLog", text, 1);
    InvokeTestStatic("BindingsProbe", "WriteToLogWriter", nullptr, 0);
    // Literal text (never a format); a null string writes nothing; the line end comes from the
    // writer's base.
    EXPECT_EQ(console.Stop(), "100% %sAbcd\n");
}
