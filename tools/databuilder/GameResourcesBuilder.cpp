#include "tools/databuilder/GameResourcesBuilder.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace DataBuilder
{
    namespace
    {
        // Resources.Load looks names up in lower case.
        std::string Lower(std::string name)
        {
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return name;
        }

        void Name(ResourceManager& resources, const std::string& name, Object* object)
        {
            resources.GetContainer().emplace(Lower(name), PPtr<Object>(object));
        }

        bool MakePalettePNG(std::string& bytes)
        {
            std::vector<uint8_t> pixels(static_cast<size_t>(kGamePaletteWidth) * kGamePaletteHeight * 4);
            for (int y = 0; y < kGamePaletteHeight; ++y)
                for (int x = 0; x < kGamePaletteWidth; ++x)
                {
                    uint8_t* pixel = &pixels[(static_cast<size_t>(y) * kGamePaletteWidth + x) * 4];
                    const uint32_t rgb = kGamePalette[x];
                    pixel[0] = static_cast<uint8_t>(rgb >> 16);
                    pixel[1] = static_cast<uint8_t>(rgb >> 8);
                    pixel[2] = static_cast<uint8_t>(rgb);
                    pixel[3] = 255;
                }
            dynamic_array<uint8_t> png;
            if (!EncodeImageToPNG(ImageReference(kGamePaletteWidth, kGamePaletteHeight, kGamePaletteWidth * 4, kTexFormatRGBA32, pixels.data()), png))
                return false;
            bytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
            return true;
        }

        // A dynamic font on the file's bytes; its glyph texture (filled at run time) beside it.
        bool AddFont(ObjectStore& store, FileSet& files, ResourceManager& resources)
        {
            std::string file;
            if (!ReadFileToString(MIREL_GAME_FONT_FILE, file))
            {
                ErrorString(std::string("The game's font cannot be made: no font file ") + MIREL_GAME_FONT_FILE);
                return false;
            }
            float ascent = 0, lineSpacing = 0;
            if (!GetFontFileMetrics(reinterpret_cast<const uint8_t*>(file.data()), file.size(), kGameFontSize, ascent, lineSpacing))
            {
                ErrorString(std::string("The game's font cannot be made: ") + MIREL_GAME_FONT_FILE + " is no font file");
                return false;
            }
            Font* font = static_cast<Font*>(store.MakeAsset(ClassID(Font), kGameFontResource));
            Texture2D* texture = static_cast<Texture2D*>(store.MakeAsset(ClassID(Texture2D), "Font Texture"));
            if (font == nullptr || texture == nullptr)
                return false;
            // Stored as the font starts it (256 x 256 Alpha8, cleared), as the built-in font's:
            // a texture without pixels would be refused when the font first uploads it.
            if (!texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1))
                return false;
            std::memset(texture->GetImageData(), 0, static_cast<size_t>(texture->GetCompleteImageSize()));
            font->m_ConvertCase = Font::kDynamicFont;
            font->m_FontSize = kGameFontSize;
            font->m_Ascent = ascent;
            font->m_LineSpacing = lineSpacing;
            font->GetFontData().assign(file.begin(), file.end());
            Font::FontNames names;
            names.push_back(Font::FontString("DejaVu Sans"));
            font->SetFontNames(names);
            font->m_Texture = PPtr<Texture>(texture);
            files.Add(kGameResourcesFile, font);
            files.Add(kGameResourcesFile, texture);
            Name(resources, kGameFontResource, font);
            return true;
        }
    }

    bool AddTextResource(ObjectStore& store, FileSet& files, ResourceManager& resources, const std::string& name, const std::string& bytes)
    {
        TextAsset* asset = static_cast<TextAsset*>(store.MakeAsset(ClassID(TextAsset), name));
        if (asset == nullptr)
            return false;
        // Strict: the bytes are stored as they are, whether or not they are text.
        asset->SetScriptText(bytes, true);
        files.Add(kGameResourcesFile, asset);
        Name(resources, name, asset);
        return true;
    }

    ResourceManager* AddGameResources(ObjectStore& store, FileSet& files, const std::string& mainDataFile)
    {
        ResourceManager* resources = static_cast<ResourceManager*>(store.Make(ClassID(ResourceManager)));
        std::string palette;
        if (resources == nullptr || !MakePalettePNG(palette) || !AddTextResource(store, files, *resources, kGamePaletteResource, palette) ||
            !AddFont(store, files, *resources))
            return nullptr;
        files.Add(mainDataFile, resources, MainDataPathID(kResourceManagerSlot));
        return resources;
    }
}
