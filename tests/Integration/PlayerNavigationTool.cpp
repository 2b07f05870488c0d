/*
 * Runs the navigation commands of a test script inside the player and reports a watched object's
 * position. RunNavigationCommand hands a command's argument to a helper, which acts on the live
 * scene and returns one line of text as the reply, for success and failure alike. A tile is loaded
 * into the level's NavMeshSettings first, then an agent is put on an object and sent off; the
 * test's script keeps that order. The watch command only stores a name, which NavigationFrameLines
 * reads on later calls.
 */
#include "tests/Integration/PlayerNavigationTool.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Utilities/File.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
    // Empty until a nav-watch command names an object; while it is empty, no position lines are
    // produced.
    std::string s_Watched;

    // Goes through the loaded GameObjects by exact name; where several share a name, the first one
    // found is taken.
    GameObject* FindObject(const std::string& name)
    {
        dynamic_array<Object*> all(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
        for (Object* object : all)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    std::string LoadMesh(const std::string& file)
    {
        std::ifstream in(JoinPath(GetDataFolder(), file), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened and one with no content both end here, before any mesh
        // object is created.
        if (bytes.empty())
            return "nav-mesh failed cannot read " + file;
        Object* object = FindGameManager(kNavMeshSettingsSlot);
        NavMeshSettings* settings = object != nullptr && object->IsDerivedFrom(ClassID(NavMeshSettings)) ? static_cast<NavMeshSettings*>(object) : nullptr;
        if (settings == nullptr)
            return "nav-mesh failed no NavMeshSettings";
        NavMesh* mesh = static_cast<NavMesh*>(CreateObjectOfClass(ClassID(NavMesh), 0, kMemBaseObject, kCreateObjectDefault));
        // Named before the tile data is given, so that a message about a refused tile can name its
        // file.
        mesh->SetName(file.c_str());
        if (!mesh->SetTileData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            return "nav-mesh failed tile data";
        settings->SetNavMesh(mesh);
        // Runs the settings' after-load step again, now that they hold the new mesh.
        settings->AfterLoad(kAfterLoadFromDisk);
        return "nav-mesh loaded";
    }

    std::string PlaceAgent(const std::string& argument)
    {
        std::istringstream fields(argument);
        std::string name;
        float x = 0, y = 0, z = 0, stopping = 0;
        // Fields are split at whitespace, so an object name with a space in it does not parse.
        // "Cube 0 0 5 0.3" sends Cube to (0, 0, 5), stopping within 0.3.
        if (!(fields >> name >> x >> y >> z >> stopping))
            return "nav-agent needs <object> <x> <y> <z> <stopping distance>";
        GameObject* object = FindObject(name);
        if (object == nullptr)
            return "nav-agent missing " + name;
        std::string error;
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(AddComponentChecked(*object, ClassID(NavMeshAgent), nullptr, &error));
        if (agent == nullptr)
            return "nav-agent failed " + error;
        // The cube's centre stands half a unit above its mesh point.
        agent->SetBaseOffset(0.5f);
        agent->SetStoppingDistance(stopping);
        if (agent->GetCrowdHandle() < 0)
        {
            // Placed at its mesh point below the centre: enabled again after the offset is known.
            agent->SetEnabled(false);
            agent->SetEnabled(true);
        }
        const bool ok = agent->SetDestination(Vector3f(x, y, z));
        char text[256];
        // Read back from the agent, so the reply shows the destination it holds, which may differ
        // from the one asked for.
        const Vector3f& d = agent->GetDestination();
        std::snprintf(text, sizeof(text), "nav-agent %s handle %d destination %.3f %.3f %.3f ok %d", name.c_str(), agent->GetCrowdHandle(), d.x, d.y,
                      d.z, ok ? 1 : 0);
        return text;
    }
}

// Returns false, with the reply untouched, for a command that is not a navigation one. True means
// only that the name was recognised: a failure is told in the reply, and nav-watch leaves the
// reply as it was.
bool RunNavigationCommand(const std::string& name, const std::string& argument, std::string& reply)
{
    if (name == "nav-mesh")
        reply = LoadMesh(argument);
    else if (name == "nav-agent")
        reply = PlaceAgent(argument);
    else if (name == "nav-watch")
        s_Watched = argument;
    else
        return false;
    return true;
}

std::vector<std::string> NavigationFrameLines()
{
    std::vector<std::string> lines;
    if (s_Watched.empty())
        return lines;
    // Looked up by name on each call, so no pointer is kept to an object that may be destroyed
    // between frames.
    GameObject* object = FindObject(s_Watched);
    if (object == nullptr)
        return lines;
    const Vector3f p = object->QueryComponent<Transform>()->GetPosition();
    char text[128];
    std::snprintf(text, sizeof(text), "nav-position %.4f %.4f %.4f", p.x, p.y, p.z);
    lines.push_back(text);
    return lines;
}
