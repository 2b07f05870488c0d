#pragma once
// A scene written to a serialized file by the data builder and loaded back through a persistent
// manager, on the main thread or on a loading thread with integration afterwards. The sources
// are made in memory (a test damages their links or component lists by hand first), written
// through their own write transfers with file-local references, then deleted. Every game object
// and component that is in memory at the end and was not before (loaded, or added by a repair)
// is deleted with the scene.
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"

#include "Runtime/Threads/Thread.h"

#include <algorithm>
#include <string>
#include <vector>

class SceneFile : public PersistentManagerFixture
{
public:
    SceneFile() { m_Before = LiveSceneObjects(); }
    ~SceneFile()
    {
        for (int32_t instanceID : LiveSceneObjects())
            if (std::find(m_Before.begin(), m_Before.end(), instanceID) == m_Before.end())
                if (Object* object = Object::FindByInstanceID(instanceID))
                    DeleteObjectImmediate(object);
    }

    // Lists the source at the next path ID (1, 2, ...) and returns that path ID.
    int32_t Add(Object* source)
    {
        const int32_t pathID = static_cast<int32_t>(m_Description.objects.size()) + 1;
        m_Description.objects.push_back(DataBuilder::ObjectDescription { .pathID = pathID, .object = source });
        m_Sources.push_back(source);
        return pathID;
    }

    // Writes the file and deletes the sources.
    void Write()
    {
        m_Path = folder.Write("scene", DataBuilder::WriteSerializedFile(m_Description));
        for (Object* source : m_Sources)
            DeleteObjectImmediate(source);
        m_Sources.clear();
    }

    int32_t InstanceID(int32_t pathID) { return manager->GetInstanceIDFromPathAndFileID(m_Path, pathID); }

    // Main thread: the object is read when first asked for (ReadObjectOnMainThread).
    template<class T>
    T* Load(int32_t pathID)
    {
        return CheckedObjectCast<T>(InstanceIDToObject(InstanceID(pathID)));
    }

    // The whole file read on a loading thread, then integrated at once on the main thread.
    void LoadThreadedAndIntegrate()
    {
        struct Context
        {
            PathNamePersistentManager* manager;
            std::string path;
        } context { manager.get(), m_Path };
        Thread thread;
        thread.Run([](void* data) -> int {
            Context& c = *static_cast<Context*>(data);
            c.manager->LoadFileCompletelyThreaded(c.path, nullptr, nullptr, -1, false, nullptr);
            return 0;
        }, &context);
        thread.WaitForExit(false);
        manager->IntegrateAllThreadedObjects();
    }

private:
    static std::vector<int32_t> LiveSceneObjects()
    {
        std::vector<int32_t> ids;
        for (int classID : { ClassID(GameObject), ClassID(Component) })
        {
            dynamic_array<int32_t> found(kMemDynamicArray);
            Object::FindAllDerivedObjectIDs(classID, &found, false);
            ids.insert(ids.end(), found.begin(), found.end());
        }
        return ids;
    }

    DataBuilder::SerializedFileDescription m_Description;
    std::vector<Object*> m_Sources;
    std::vector<int32_t> m_Before;
    std::string m_Path;
};
