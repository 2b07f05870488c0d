/*
 * Stores, loads and answers questions about the levels, flags, version and class hashes of a built
 * player. Transfer moves the stored fields between the object and a stream. AfterLoad then derives
 * the level file names and the version number, which are not stored, so it has to run after a read
 * before either is used. Lookups by index and by name work on the stored level paths. The two
 * functions at the end fetch the instance from the manager table.
 */
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/StringFunctions.h"

namespace
{
    const char* const kDefaultVersion = "1.6.0";
    const char* const kMainDataFileName = "mainData";

    // One entry of the class-hash table as the stream carries it: the table travels as a "map"
    // of these pairs, in class-ID order.
    struct ClassHashPair
    {
        int32_t first = 0;    // class ID
        uint32_t second = 0;  // hash
        DECLARE_SERIALIZE_NO_PPTR(pair)
    };

    template<class TransferFunction>
    void ClassHashPair::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.TransferWithTypeString(second, "second", "UInt32");
    }

    // A byte that keeps its place (and a "bool" node): read and dropped, written as 0.
    template<class TransferFunction>
    void TransferReservedByte(TransferFunction& transfer, const char* name)
    {
        // The local only gives the transfer something to read into or write from, so no member is
        // touched while the fields behind it keep their positions.
        bool reserved = false;
        transfer.Transfer(reserved, name);
    }
}

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_EnableDynamicBatching(true)
    , m_IsEmbedded(false)
    , m_IsDebugBuild(true)
    , m_UsesOnMouseEvents(true)
    , m_Version(kDefaultVersion)
    , m_VersionNumber(static_cast<int32_t>(VersionStringToNumber(kDefaultVersion)))
{
}

BuildSettings::~BuildSettings() = default;

void BuildSettings::AfterLoad(AfterLoadMode mode)
{
    GlobalGameManager::AfterLoad(mode);

    // The copy mainly sets the size, one file name per level; a build with levels has each entry
    // overwritten below.
    m_LevelFileNames = m_Levels;
    if (m_Levels.empty())
    {
        // A build without levels still has its first level: the one in "mainData".
        m_LevelFileNames.assign(1, kMainDataFileName);
        // The empty path makes GetLevelCount return 1. A second AfterLoad then takes the other
        // branch and still ends with the single name "mainData".
        m_Levels.assign(1, std::string());
    }
    else
    {
        m_LevelFileNames[0] = kMainDataFileName;
        // File numbers run one behind the level index because level 0 is in "mainData": three
        // levels give "mainData", "level0", "level1".
        for (size_t i = 1; i < m_LevelFileNames.size(); ++i)
            m_LevelFileNames[i] = FormatString("level%d", static_cast<int>(i - 1));
    }

    // The version may have just been read from the stream, replacing the default the constructor
    // used, so the number is derived again.
    m_VersionNumber = static_cast<int32_t>(VersionStringToNumber(m_Version.c_str()));
}

std::string BuildSettings::GetLevelPathName(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return std::string();
    return m_Levels[index];
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= GetLevelCount())
        return std::string();
    return RemovePathExtension(GetLastPathComponent(m_Levels[index]));
}

int BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    // Names are compared without their folder, so levels in different folders can share one; the
    // lowest index wins.
    for (int i = 0; i < GetLevelCount(); ++i)
        if (StrICmp(GetLevelName(i).c_str(), name.c_str()) == 0)
            return i;
    return -1;
}

void BuildSettings::RegisterClass()
{
    // The base class has to be registered before a class that names it as parent; the test avoids
    // registering it twice.
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "BuildSettings", sizeof(BuildSettings),
                              &ProduceObject<BuildSettings>, false);
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // Nothing here refers to an object.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;

    transfer.SetVersion(2);
    // The order of these calls is the order of the fields in the stream, so moving or dropping
    // one, even a reserved byte, shifts what follows.
    transfer.Transfer(m_Levels, "levels");
    TransferReservedByte(transfer, "reserved0");
    TransferReservedByte(transfer, "reserved1");
    TransferReservedByte(transfer, "reserved2");
    TransferReservedByte(transfer, "reserved3");
    TransferReservedByte(transfer, "reserved4");
    transfer.Transfer(m_IsEmbedded, "isEmbedded");
    TransferReservedByte(transfer, "reserved5");
    TransferReservedByte(transfer, "reserved6");
    TransferReservedByte(transfer, "reserved7");
    transfer.Transfer(m_EnableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(m_IsDebugBuild, "isDebugBuild");
    transfer.Transfer(m_UsesOnMouseEvents, "usesOnMouseEvents");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    std::string reservedString;
    transfer.Transfer(reservedString, "reservedString");

    // The map is written through a list of pairs. Iterating a std::map gives ascending class IDs;
    // when reading, the list starts empty and the transfer fills it.
    std::vector<ClassHashPair> hashes;
    if constexpr (!TransferFunction::kIsReading)
    {
        hashes.reserve(m_RuntimeClassHashes.size());
        for (const auto& entry : m_RuntimeClassHashes)
            hashes.push_back(ClassHashPair { entry.first, entry.second });
    }
    transfer.TransferWithTypeString(hashes, "runtimeClassHashes", "map");
    if constexpr (TransferFunction::kIsReading)
    {
        // As a map reads: the first entry of a class ID wins.
        m_RuntimeClassHashes.clear();
        // Clearing first keeps entries from before the read out of the result. emplace leaves an
        // existing key alone, so pairs (5, 10) and (5, 20) store 10 for class 5.
        for (const ClassHashPair& pair : hashes)
            m_RuntimeClassHashes.emplace(pair.first, pair.second);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

BuildSettings& GetBuildSettings()
{
    // The cast is not checked at run time, so this slot must hold a BuildSettings and nothing
    // else.
    return static_cast<BuildSettings&>(GetGameManager(kBuildSettingsSlot));
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(FindGameManager(kBuildSettingsSlot));
}
