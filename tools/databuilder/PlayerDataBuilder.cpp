/*
 * Writes the player's data files from objects made for the purpose. WriteMainData lays out the
 * global managers by slot and appends the first level, while WriteBuiltinResources turns the
 * built-in table into one file. WritePlayerDataFolder writes these two together, and
 * WritePlayerData adds the game's levels, resources and remaining files on top. Each writer
 * collects raw object pointers in a description and serializes it as its last step, so the stores
 * that own the objects must outlive that step. The one piece of state shared between calls is the
 * target resolution override.
 */
#include "tools/databuilder/PlayerDataBuilder.h"

#include "Runtime/Misc/PlayerSettings.h"

#include "tools/databuilder/BuiltinFont.h"
#include "tools/databuilder/BuiltinMeshes.h"
#include "tools/databuilder/BuiltinSkin.h"
#include "tools/databuilder/GameResourcesBuilder.h"
#include "tools/databuilder/GameTestPacks.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/Library/ShaderParser.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/databuilder/BuiltinShaderTexts.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstring>
#include <map>
#include <string>

namespace DataBuilder
{
    // The side of a new dynamic font's glyph texture, which the built-in font's stored texture has.
    constexpr int kBuiltinFontTextureSize = 256;

    // The match is exact and case-sensitive. "Arial.ttf" names the font's material here, but the
    // table also uses that name for a texture and a font, so callers have to check the class as
    // well.
    const char* GetBuiltinMaterialShaderFileName(const char* materialName)
    {
        if (std::strcmp(materialName, "Default-Diffuse.mat") == 0)
            return "Normal-Diffuse.shader";
        if (std::strcmp(materialName, "Default-Particle.mat") == 0)
            return "Particle Alpha Blend.shader";
        if (std::strcmp(materialName, "Arial.ttf") == 0)
            return "Font.shader";
        return "";
    }

    // The name registry of the player lists the built-in shaders by the names their texts give,
    // as references into the built-in resources file.
    static void RegisterBuiltinShaders(ScriptMapper& mapper, ObjectStore& objects, SerializedFileDescription& file)
    {
        // The entry is appended to the first level's external files, so the IDs already used in
        // its references stay valid: after two existing files this one gets ID 3.
        ExternalDescription builtin;
        builtin.pathName = kBuiltinResourcesPath;
        file.externals.push_back(builtin);
        const int32_t fileID = static_cast<int32_t>(file.externals.size());
        for (const BuiltinShaderText& text : GetBuiltinShaderTexts())
        {
            for (const BuiltinResourceRow& row : GetBuiltinResourceRows())
            {
                if (std::strcmp(row.name, text.fileName) != 0)
                    continue;
                Quelvar::ShaderErrors errors;
                // The text is parsed here just to learn the shader's name. GetLastParsedShaderName
                // reports the latest parse, so it has to be read before the next one. A text that
                // fails to parse is left out of the registry without failing the write.
                if (!Quelvar::ParseShader(text.text, text.length, kGfxRendererNull, errors))
                    continue;
                // Stands for the file's shader: only its reference is written.
                Shader* shader = CastToShader(objects.Make(ClassID(Shader)));
                if (shader == nullptr)
                    continue;
                mapper.AddShader(*shader, Quelvar::GetLastParsedShaderName());
                // Ties the object's instance ID to the built-in file and the row's local ID, so
                // the registry's pointer is written as an external reference. The object belongs
                // to the caller's store and must exist until the file is written.
                file.references[shader->GetInstanceID()] = LocalIdentifier {fileID, row.localFileID};
            }
        }
    }

    namespace
    {
        // Shared by every later WriteMainData call in the process. A negative value leaves the
        // setting alone.
        int s_TargetResolutionOfAllData = -1;
    }

    void SetTargetResolutionOfAllData(int code)
    {
        s_TargetResolutionOfAllData = code;
    }

    bool WriteMainData(const MainDataDescription& description, const std::string& path)
    {
        return WriteMainData(description, SerializedFileDescription(), path);
    }

    // Makes one object per slot below kFirstLevelManagerSlot and then appends the caller's
    // objects. Path IDs are taken as given, and since a slot's ID is slot + 1, the managers can
    // use IDs up to kFirstLevelManagerSlot; the caller's objects must lie above that.
    bool WriteMainData(const MainDataDescription& description, const SerializedFileDescription& firstLevel, const std::string& path)
    {
        ObjectStore objects;
        SerializedFileDescription file;
        for (int slot = 0; slot < kFirstLevelManagerSlot; ++slot)
        {
            // Omission wins over replacement. A skipped slot leaves a gap and does not shift the
            // later ones: without slot 3, slot 4 is still stored at path ID 5.
            if (description.omittedSlots.count(slot) != 0)
                continue;
            // A class ID of -1, from the table or from a replacement, means that nothing is stored
            // for the slot.
            const auto replaced = description.replacedSlots.find(slot);
            const int classID = replaced != description.replacedSlots.end() ? replaced->second : GetGameManagerTable().classIDs[slot];
            if (classID == -1)
                continue;
            Object* object = objects.Make(classID);
            if (object == nullptr)
                return false;
            if (classID == ClassID(BuildSettings))
                static_cast<BuildSettings*>(object)->SetLevels(description.levels);
            // Runs after the level list is set, so it can still change it, and before the target
            // resolution override, which therefore has the last word. It also receives replacement
            // objects, so a callback must check the class before it casts.
            if (description.configureManager)
                description.configureManager(*object);
            if (classID == ClassID(PlayerSettings) && s_TargetResolutionOfAllData >= 0)
                static_cast<PlayerSettings*>(object)->SetTargetResolution(s_TargetResolutionOfAllData);
            ObjectDescription stored;
            stored.pathID = MainDataPathID(slot);
            stored.object = object;
            file.objects.push_back(stored);
        }
        file.objects.insert(file.objects.end(), description.extraObjects.begin(), description.extraObjects.end());
        file.objects.insert(file.objects.end(), firstLevel.objects.begin(), firstLevel.objects.end());
        // These assignments must come before the shader registration below, which appends to both;
        // made afterwards, they would wipe out its external file and references.
        file.externals = firstLevel.externals;
        file.references = firstLevel.references;
        // Covers script mappers among the extra and first-level objects too. Registration changes
        // the file's externals and references but not its object list, so the loop stays valid.
        for (ObjectDescription& stored : file.objects)
        {
            if (ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(stored.object))
                RegisterBuiltinShaders(*mapper, objects, file);
        }
        return WriteSerializedFile(file, path);
    }

    // Walks the table once and depends on its row order: shaders must precede the materials that
    // use them, and the font's material and texture must precede the font. The file is written at
    // the very end, so a failure on the way writes nothing.
    bool WriteBuiltinResources(const std::string& path)
    {
        ObjectStore objects;
        SerializedFileDescription file;
        std::map<std::string, Shader*> shaders;
        Mirel::Material* fontMaterial = nullptr;
        Texture2D* fontTexture = nullptr;
        std::string fontFile;
        // The skin and its script are objects of the builder's own (stored as the scripting
        // bridge stores them, whether or not this process runs the managed runtime); the skin
        // is made last, when its script and images exist.
        std::vector<BuilderObject> skinObjects;
        std::map<std::string, Object*> skinImages;
        Object* skinScript = nullptr;
        const BuiltinResourceRow* skinRow = nullptr;
        for (const BuiltinResourceRow& row : GetBuiltinResourceRows())
        {
            const int classID = StringToClassID(row.className);
            if (classID == ClassID(MonoBehaviour) && std::strcmp(row.name, kBuiltinSkinResourceName) == 0)
            {
                // The skin needs the script and images from other rows, so its row is only
                // remembered here and handled after the loop.
                skinRow = &row;
                continue;
            }
            if (classID == ClassID(MonoScript) && std::strcmp(row.name, kBuiltinSkinScriptName) == 0)
            {
                // The vector owns the script and keeps it alive until the write, while the
                // description holds a plain pointer.
                skinObjects.push_back(MakeBuiltinSkinScript(row.name));
                skinScript = skinObjects.back().get();
                if (skinScript == nullptr)
                    return false;
                ObjectDescription stored;
                stored.pathID = row.localFileID;
                stored.object = skinScript;
                file.objects.push_back(stored);
                continue;
            }
            Object* object = objects.Make(classID);
            if (object == nullptr)
                return false;
            object->SetName(row.name);
            if (Shader* shader = CastToShader(object))
            {
                // The stored text only: shaders compile when the player loads them.
                for (const BuiltinShaderText& text : GetBuiltinShaderTexts())
                    if (std::strcmp(text.fileName, row.name) == 0)
                        shader->TextAsset::SetScriptText(std::string(text.text, text.length), true);
                shaders[row.name] = shader;
            }
            else if (object->GetClassID() == ClassID(Mesh))
                BuildPrimitiveMesh(*static_cast<Mesh*>(object), row.name);
            else if (Mirel::Material* material = CastToMaterial(object))
            {
                // Finds only shaders from earlier rows. If the shader has not been made yet, the
                // material is stored without this reference and no error is raised.
                const auto shader = shaders.find(GetBuiltinMaterialShaderFileName(row.name));
                if (shader != shaders.end())
                    material->SetShaderReference(shader->second);
                if (std::strcmp(row.name, "Arial.ttf") == 0)
                    fontMaterial = material;
            }
            else if (object->GetClassID() == ClassID(Texture2D) && std::strcmp(row.name, "Arial.ttf") == 0)
            {
                // The dynamic font's glyph texture as the font starts it: 256 x 256, one byte per
                // pixel, no mip maps, cleared, so that it has pixels to upload when it loads.
                fontTexture = static_cast<Texture2D*>(object);
                if (!fontTexture->InitTexture(kBuiltinFontTextureSize, kBuiltinFontTextureSize, kTexFormatAlpha8, 0, 1))
                    return false;
                // At 256 x 256 with one byte per pixel and no further mip levels, this clears
                // 65536 bytes.
                std::memset(fontTexture->GetImageData(), 0, static_cast<size_t>(fontTexture->GetCompleteImageSize()));
            }
            else if (object->GetClassID() == ClassID(Texture2D) && IsBuiltinSkinImage(row.name))
            {
                if (!MakeBuiltinSkinImage(*static_cast<Texture2D*>(object), row.name))
                    return false;
                skinImages[row.name] = object;
            }
            else if (object->GetClassID() == ClassID(Font) && std::strcmp(row.name, "Arial.ttf") == 0)
            {
                // The default font: dynamic, on DejaVu Sans, drawn with its material into its
                // glyph texture (both rows come before the font's).
                Font& font = *static_cast<Font*>(object);
                // The font's bytes are read into a string declared outside the loop, so they last
                // through the write and not just through this branch.
                if (!ReadFileToString(GetBuiltinFontSourcePath(), fontFile) ||
                    !MakeBuiltinFont(font, reinterpret_cast<const uint8_t*>(fontFile.data()), fontFile.size()))
                {
                    ErrorString(std::string("The built-in font could not be made from ") + GetBuiltinFontSourcePath());
                    return false;
                }
                // A missing material or texture row would leave its pointer null here, and the
                // font would be stored with an empty reference instead of failing.
                font.m_DefaultMaterial = PPtr<Mirel::Material>(fontMaterial);
                font.m_Texture = PPtr<Texture>(fontTexture);
            }
            ObjectDescription stored;
            // Other files refer to these objects by the same row ID, as the shader registry in
            // "mainData" does, so changing an ID in the table means rewriting those files too.
            stored.pathID = row.localFileID;
            stored.object = object;
            file.objects.push_back(stored);
        }
        // Without both rows in the table the file is written without a skin, and this does not
        // count as a failure.
        if (skinRow != nullptr && skinScript != nullptr)
        {
            // The callback returns null for an image that had no row, leaving MakeBuiltinSkin to
            // deal with the gap.
            skinObjects.push_back(MakeBuiltinSkin(skinRow->name, *skinScript, [&skinImages](const std::string& row) {
                const auto image = skinImages.find(row);
                return image != skinImages.end() ? image->second : nullptr;
            }));
            if (skinObjects.back() == nullptr)
                return false;
            ObjectDescription stored;
            stored.pathID = skinRow->localFileID;
            stored.object = skinObjects.back().get();
            file.objects.push_back(stored);
        }
        return WriteSerializedFile(file, path);
    }

    bool WritePlayerDataFolder(const MainDataDescription& description, const std::string& folder)
    {
        return WritePlayerDataFolder(description, SerializedFileDescription(), folder);
    }

    // The built-in resources are written only if "mainData" succeeded. Shared assets and further
    // levels are left to the caller.
    bool WritePlayerDataFolder(const MainDataDescription& description, const SerializedFileDescription& firstLevel, const std::string& folder)
    {
        return WriteMainData(description, firstLevel, JoinPath(folder, "mainData")) &&
               WriteBuiltinResources(JoinPath(folder, "mirel default resources"));
    }

    bool WritePlayerData(const std::string& folder, bool testPacks)
    {
        return WritePlayerData(folder, testPacks, &kGameHost);
    }

    // Fills one file set with the levels, the resources and, on request, the test packs before
    // anything is written, so a failure in these steps leaves the folder untouched.
    bool WritePlayerData(const std::string& folder, bool testPacks, const GameHostScript* gameHost)
    {
        ObjectStore store;
        FileSet files;
        AddPlayerLevels(store, files, gameHost);
        ResourceManager* resources = AddGameResources(store, files, "mainData");
        if (resources == nullptr || (testPacks && !AddGameTestPacks(store, files, *resources)))
            return false;

        // The first level goes into "mainData" after the global managers, the resource manager
        // naming the game's resources with them.
        MainDataDescription mainData;
        mainData.levels = PlayerLevelPaths();
        // The resource manager filled by AddGameResources arrives with the description of
        // "mainData"; keeping the slot's default one would put two in the file.
        mainData.omittedSlots.insert(kResourceManagerSlot);
        // The game runs in landscape (its behaviour asks for orientation 3 at start): the player
        // starts in it, so the screen size the game reads at start is the landscape one.
        if (gameHost != nullptr)
            mainData.configureManager = [](Object& manager) {
                // The callback runs for every stored manager, so the class check guards the cast.
                if (manager.GetClassID() == ClassID(PlayerSettings))
                    static_cast<PlayerSettings&>(manager).SetDefaultScreenOrientation(3);
            };
        if (!WritePlayerDataFolder(mainData, files.Describe("mainData"), folder))
            return false;
        // "mainData" is skipped because it is already on disk with the global managers; writing it
        // again from the file set would replace it with a file that lacks them.
        for (const std::string& file : files.GetFiles())
            if (file != "mainData" && !files.Write(file, JoinPath(folder, file)))
                return false;
        return true;
    }
}
