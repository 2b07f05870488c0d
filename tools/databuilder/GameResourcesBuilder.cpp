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
#include "tools/databuilder/ResourcePackWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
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

        bool EncodePNG(int width, int height, const std::vector<uint8_t>& pixels, std::string& bytes)
        {
            dynamic_array<uint8_t> png;
            if (!EncodeImageToPNG(ImageReference(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(pixels.data())), png))
                return false;
            bytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
            return true;
        }

        void PutPixel(std::vector<uint8_t>& pixels, int width, int x, int y, uint32_t rgb)
        {
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            pixel[0] = static_cast<uint8_t>(rgb >> 16);
            pixel[1] = static_cast<uint8_t>(rgb >> 8);
            pixel[2] = static_cast<uint8_t>(rgb);
            pixel[3] = 255;
        }

        bool MakePalettePNG(std::string& bytes)
        {
            std::vector<uint8_t> pixels(static_cast<size_t>(kGamePaletteWidth) * kGamePaletteHeight * 4);
            for (int y = 0; y < kGamePaletteHeight; ++y)
                for (int x = 0; x < kGamePaletteWidth; ++x)
                    PutPixel(pixels, kGamePaletteWidth, x, y, kGamePalette[x]);
            return EncodePNG(kGamePaletteWidth, kGamePaletteHeight, pixels, bytes);
        }

        // The image's rows count from the bottom (the encoder writes its last row first).
        bool MakeQuartersPNG(std::string& bytes)
        {
            const int size = kGameQuartersSize, half = size / 2;
            std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    PutPixel(pixels, size, x, y, kGamePalette[(y >= half ? 0 : 2) + (x < half ? 0 : 1)]);
            return EncodePNG(size, size, pixels, bytes);
        }

        // A dynamic font on the file's bytes; its glyph texture (filled at run time) beside it.
        Font* AddFont(ObjectStore& store, FileSet& files, const GameFontResource& resource)
        {
            const std::string path = std::string(MIREL_GAME_FONT_FOLDER) + "/" + resource.file;
            std::string file;
            if (!ReadFileToString(path, file))
            {
                ErrorString("The game's font " + std::string(resource.name) + " cannot be made: no font file " + path);
                return nullptr;
            }
            float ascent = 0, lineSpacing = 0;
            if (!GetFontFileMetrics(reinterpret_cast<const uint8_t*>(file.data()), file.size(), kGameFontSize, ascent, lineSpacing))
            {
                ErrorString("The game's font " + std::string(resource.name) + " cannot be made: " + path + " is no font file");
                return nullptr;
            }
            Font* font = static_cast<Font*>(store.MakeAsset(ClassID(Font), resource.file));
            Texture2D* texture = static_cast<Texture2D*>(store.MakeAsset(ClassID(Texture2D), "Font Texture"));
            // Stored as the font starts it (256 x 256, one byte per pixel, cleared), so that it has
            // pixels to upload when it loads.
            if (font == nullptr || texture == nullptr || !texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1))
                return nullptr;
            std::memset(texture->GetImageData(), 0, static_cast<size_t>(texture->GetCompleteImageSize()));
            font->m_ConvertCase = Font::kDynamicFont;
            font->m_FontSize = kGameFontSize;
            font->m_Ascent = ascent;
            font->m_LineSpacing = lineSpacing;
            font->GetFontData().assign(file.begin(), file.end());
            Font::FontNames names;
            names.push_back(Font::FontString(resource.family));
            font->SetFontNames(names);
            font->m_Texture = PPtr<Texture>(texture);
            files.Add(kGameResourcesFile, font);
            files.Add(kGameResourcesFile, texture);
            return font;
        }

        bool AddFonts(ObjectStore& store, FileSet& files, ResourceManager& resources)
        {
            std::map<std::string, Font*> byFile;
            for (const GameFontResource& resource : kGameFonts)
            {
                Font*& font = byFile[resource.file];
                if (font == nullptr)
                    font = AddFont(store, files, resource);
                if (font == nullptr)
                    return false;
                Name(resources, resource.name, font);
            }
            return true;
        }
    }

    bool MakeGamePack(std::string& pack)
    {
        std::string quarters;
        if (!MakeQuartersPNG(quarters))
            return false;
        std::string numbers;
        for (int i = 0; i < kGameNumbersCount; ++i)
            numbers.push_back(static_cast<char>(i));
        return WriteResourcePack({{std::string(kGameQuartersEntry) + kPackImageSuffix, quarters}, {kGameNumbersEntry, numbers}}, pack);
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
        std::string palette, pack;
        if (resources == nullptr || !MakePalettePNG(palette) || !AddTextResource(store, files, *resources, kGamePaletteResource, palette) ||
            !AddFonts(store, files, *resources) || !MakeGamePack(pack) || !AddTextResource(store, files, *resources, kGamePackResource, pack))
            return nullptr;
        files.Add(mainDataFile, resources, MainDataPathID(kResourceManagerSlot));
        return resources;
    }
}
