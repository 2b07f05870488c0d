#pragma once
// The files around the loading target's input: "sharedassets0.assets" in the Data folder, which
// the seeds reference as their first external file, and a copy of it one folder up, a valid file
// that no reference may reach (a "../" in front of the name would). Both are written by the data
// builder when the target starts; the seed generator writes the seeds against the same name and
// path IDs.
#include "tools/databuilder/SerializedFileBuilder.h"
#include "tools/databuilder/TestAsset.h"

#include "Runtime/BaseClasses/Object.h"

#include <string>
#include <vector>

namespace FuzzLoading
{
    constexpr const char* kDataFolderName = "Data";
    constexpr const char* kInputName = "level0";
    constexpr const char* kSharedAssetsName = "sharedassets0.assets";
    // Path IDs of the shared file's assets; each refers to the next, the last to none.
    constexpr int32_t kSharedPathIDs[] = { 1, 2, 3 };

    // A file of TestAssets at kSharedPathIDs (values 100, 200, 300).
    inline bool WriteSharedAssets(const std::string& path)
    {
        DataBuilder::SerializedFileDescription description;
        std::vector<TestAsset*> assets;
        for (int32_t pathID : kSharedPathIDs)
        {
            TestAsset* asset = NewTestAsset(pathID * 100);
            asset->SetName("shared");
            assets.push_back(asset);
            DataBuilder::ObjectDescription object;
            object.pathID = pathID;
            object.object = asset;
            description.objects.push_back(object);
        }
        for (size_t i = 0; i + 1 < assets.size(); ++i)
            assets[i]->m_Other = PPtr<Object>(assets[i + 1]);
        const bool written = DataBuilder::WriteSerializedFile(description, path);
        for (TestAsset* asset : assets)
            DeleteObjectWithLabel(asset);
        return written;
    }
}
