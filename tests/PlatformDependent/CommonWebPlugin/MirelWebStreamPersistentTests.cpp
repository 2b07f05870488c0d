// The web stream's memory files in the persistent manager: an object stored in a container loads
// from the stream's memory blocks.
#include "PlatformDependent/CommonWebPlugin/MirelWebStream.h"

#include "tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"

using namespace DataBuilder;

namespace
{
    class WebStreamPersistentTest : public ::testing::Test, public PersistentManagerFixture
    {
    };
}

TEST_F(WebStreamPersistentTest, RegistersMemoryFilesAndAnObjectLoadsFromThem)
{
    SerializedFileDescription description;
    TestAsset* asset = NewTestAsset(4321);
    asset->SetName("streamed asset");
    description.objects.push_back(ObjectDescription { .pathID = 1, .object = asset });
    const Bytes serialized = WriteSerializedFile(description);
    DeleteAllTestAssets();

    // The serialized file starts past the first memory block, after a file that fills it and
    // that is no serialized file.
    const std::vector<PayloadFile> files = { { "CAB-first", MakeData(150001, 7) }, { "CAB-streamed", serialized } };
    ContainerWriter::Options options;
    options.compressed = true;
    options.levelsNeeded = 2;
    options.fileAlignment = 4;
    const Bytes container = ContainerWriter::WriteContainer(files, options);
    LoopbackHttpServer server({ { "/assets.mirel3d", container } }, 1, 11, 20000);

    StreamReference stream(nullptr, 0, 0);
    stream->SetLoadFilesIntoPersistentManager(true);
    Download download(*stream, server.URL("/assets.mirel3d"));
    ASSERT_TRUE(UpdateUntil([&] { return stream->IsReady() || stream->HasError(); }));
    ASSERT_EQ(stream->GetError(), "");
    EXPECT_FALSE(manager->IsMemoryStreamLoaded("CAB-first")) << "refused: it is no serialized file";
    ASSERT_TRUE(manager->IsMemoryStreamLoaded("CAB-streamed"));

    TestAsset* loaded = static_cast<TestAsset*>(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID("CAB-streamed", 1)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Value, 4321);
    EXPECT_EQ(std::string(loaded->GetName()), "streamed asset");

    DeleteAllTestAssets();
    manager->UnloadStream("CAB-streamed");
    manager->UnloadStream("CAB-first");
}
