/*
 * Builds the content that the game loads by name, such as pictures, fonts, sounds and map cells,
 * as bytes in memory and stores it as assets. The Make functions produce plain byte strings, and
 * the Add functions wrap such bytes in objects from the store, put those in the file set and enter
 * them by name in the resource manager. AddGameResources ties this together: it makes the manager
 * first, passes it through the steps and adds it to the main data file once they have all
 * succeeded. A failure anywhere comes back as false or null and stops the steps that follow.
 */
#include "tools/databuilder/GameResourcesBuilder.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/TextAssets/TextAsset.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "tools/databuilder/GameMapPictures.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/databuilder/GameOverviewData.h"
#include "tools/databuilder/GameSharedPictures.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/PlayerDataBuilder.h"
#include "tools/databuilder/ResourcePackWriter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <cmath>
#include <numbers>
#include <vector>

namespace DataBuilder
{
    namespace
    {
        // Resources.Load looks names up in lower case.
        std::string Lower(std::string name)
        {
            // The lambda takes an unsigned char because std::tolower is undefined for negative
            // values, which a plain char above 127 can be.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return name;
        }

        // Lowering the key here lets callers pass names as they are written in the tables; the
        // asset's own name keeps its case.
        void Name(ResourceManager& resources, const std::string& name, Object* object)
        {
            resources.GetContainer().emplace(Lower(name), PPtr<Object>(object));
        }

        // Expects width * height * 4 bytes, tightly packed as RGBA, since the row pitch handed
        // over is width * 4. On failure the output string is left as it was.
        bool EncodePNG(int width, int height, const std::vector<uint8_t>& pixels, std::string& bytes)
        {
            dynamic_array<uint8_t> png;
            if (!EncodeImageToPNG(ImageReference(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(pixels.data())), png))
                return false;
            // The length is given explicitly because PNG data contains zero bytes, at which a
            // plain C string would end.
            bytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
            return true;
        }

        // Writes the low `count` bytes of the value, lowest first: 0x1234 with a count of 2 gives
        // 0x34, 0x12. The count must not exceed 4, as a shift by 32 or more is undefined for a
        // 32-bit value.
        void AppendLittleEndian(std::string& bytes, uint32_t value, int count)
        {
            for (int i = 0; i < count; ++i)
                bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        }

        // The audio system's codes of a WAV file of 16-bit integer samples.
        constexpr int kSoundTypeWAV = 20;
        constexpr int kSampleFormatPCM16 = 2;

        // One audio clip per id of the sound table, decoded into memory at load, not 3D.
        bool AddSounds(ObjectStore& store, FileSet& files, ResourceManager& resources)
        {
            for (int id : kGameSoundIds)
            {
                // One string serves as both the asset's name and its key in the resource manager,
                // so a clip is found by the prefix followed by its decimal id.
                const std::string name = kGameSoundPrefix + std::to_string(id);
                AudioClip* clip = static_cast<AudioClip*>(store.MakeAsset(ClassID(AudioClip), name));
                if (clip == nullptr)
                    return false;
                const std::string wav = MakeGameSoundWAV(id);
                clip->SetAudioData(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), kSoundTypeWAV, kSampleFormatPCM16, false, 0);
                files.Add(kGameResourcesFile, clip);
                Name(resources, name, clip);
            }
            return true;
        }

        // Takes the colour as 0xRRGGBB and writes it opaque: 0x112233 becomes the bytes 0x11,
        // 0x22, 0x33, 255. The position is not checked, so x and y must lie inside the image.
        void PutPixel(std::vector<uint8_t>& pixels, int width, int x, int y, uint32_t rgb)
        {
            // The cast comes before the multiplication so that the offset is computed in size_t
            // rather than int.
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            pixel[0] = static_cast<uint8_t>(rgb >> 16);
            pixel[1] = static_cast<uint8_t>(rgb >> 8);
            pixel[2] = static_cast<uint8_t>(rgb);
            pixel[3] = 255;
        }

        // Column x has palette colour x in all its rows, so the picture looks the same whichever
        // way its rows are counted. The palette needs at least kGamePaletteWidth entries.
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
            // With y counted from the bottom, y >= half is the upper half as seen. The index
            // therefore gives colour 0 at top left, 1 at top right, 2 at bottom left and 3 at
            // bottom right.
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
            // Reading the metrics also proves that the bytes are a font. It happens before any
            // object is made, so a bad file leaves nothing in the store.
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
            // Must follow InitTexture, which gives the texture the pixels cleared here.
            std::memset(texture->GetImageData(), 0, static_cast<size_t>(texture->GetCompleteImageSize()));
            font->m_ConvertCase = Font::kDynamicFont;
            font->m_FontSize = kGameFontSize;
            font->m_Ascent = ascent;
            font->m_LineSpacing = lineSpacing;
            // The whole font file goes into the asset, so the glyphs can be drawn at run time from
            // the asset's own data.
            font->GetFontData().assign(file.begin(), file.end());
            Font::FontNames names;
            names.push_back(Font::FontString(resource.family));
            font->SetFontNames(names);
            font->m_Texture = PPtr<Texture>(texture);
            // The font refers to the texture, so both have to be in the file set. The texture gets
            // no resource name; it is reached through the font.
            files.Add(kGameResourcesFile, font);
            files.Add(kGameResourcesFile, texture);
            return font;
        }

        // The UI pictures under both asset folder prefixes: a text asset each, the pack of the
        // packed ones and the shared pictures, and the map elements' pack.
        bool AddPictures(ObjectStore& store, FileSet& files, ResourceManager& resources)
        {
            // Made once, outside the loop, because the shared pictures go into the packs of both
            // prefixes with the same bytes.
            std::vector<SharedPicture> shared;
            if (!MakeSharedPictures(shared))
                return false;
            // The scale does two jobs: it selects the folder prefix and tells the picture makers
            // which size of picture to produce.
            for (int scale = 0; scale < 2; ++scale)
            {
                std::vector<PackEntry> packed;
                for (const SharedPicture& picture : shared)
                    packed.push_back({picture.name + kPackImageSuffix, picture.png});
                const std::vector<GamePicture>& pictures = GamePictures();
                for (size_t i = 0; i < pictures.size(); ++i)
                {
                    std::string png;
                    if (!MakeGamePicturePNG(static_cast<int>(i), scale, png))
                        return false;
                    // A picture ends up either in the pack, under its name plus the image suffix,
                    // or as a text asset of its own under the prefix, not in both.
                    if (pictures[i].packed)
                        packed.push_back({pictures[i].name + kPackImageSuffix, png});
                    else if (!AddTextResource(store, files, resources, kGameAssetPrefixes[scale] + pictures[i].name, png))
                        return false;
                }
                // Written after the loop, when all packed pictures have been collected. The ||
                // order matters: WriteResourcePack fills the string that AddTextResource then
                // stores.
                std::string pack;
                if (!WriteResourcePack(packed, pack) ||
                    !AddTextResource(store, files, resources, std::string(kGameAssetPrefixes[scale]) + kGameUiPack, pack))
                    return false;
                std::vector<PackEntry> elements;
                for (int kind : kGameElementKinds)
                {
                    std::string png;
                    if (!MakeGameElementPNG(kind, scale, png))
                        return false;
                    // An element's entry name is its kind in decimal plus the image suffix.
                    elements.push_back({std::to_string(kind) + kPackImageSuffix, png});
                }
                std::string elementPack;
                if (!WriteResourcePack(elements, elementPack) ||
                    !AddTextResource(store, files, resources, std::string(kGameAssetPrefixes[scale]) + kGameElementPack, elementPack))
                    return false;
            }
            return true;
        }

        // The live map's tile sheets (two records per variant) and strip pack under both asset
        // folder prefixes (GameMapPictures.h).
        bool AddMapPictures(ObjectStore& store, FileSet& files, ResourceManager& resources)
        {
            // Counts from 0 to index the prefixes, while the picture makers number the sets from
            // 1, hence set + 1 in the calls below.
            for (int set = 0; set < 2; ++set)
            {
                const std::string prefix = kGameAssetPrefixes[set];
                // Declared outside the night loop because it is stored after it. Both passes
                // assign it, so the single tail record of a prefix holds the end of the sheet made
                // for night 1.
                std::string tail;
                for (int night = 0; night < 2; ++night)
                {
                    std::string png;
                    if (!MakeTileSheetPNG(set + 1, night, png))
                        return false;
                    // The sheet is cut into a head, stored per variant, and a tail of fixed size.
                    // Neither piece is a whole PNG; the head followed by the tail is. The sheet
                    // must be at least kGameTileSheetTailSize bytes long, since the subtraction is
                    // unsigned.
                    const size_t split = png.size() - kGameTileSheetTailSize;
                    tail = png.substr(split);
                    if (!AddTextResource(store, files, resources, prefix + kGameTileSheetRecord + std::to_string(night), png.substr(0, split)))
                        return false;
                }
                std::string strips, common;
                // Evaluated left to right, so each pack is made just before the call that stores
                // it, and the first failure skips the rest.
                if (!AddTextResource(store, files, resources, prefix + kGameTileSheetTailRecord, tail) || !MakeStripPack(set + 1, strips) ||
                    !AddTextResource(store, files, resources, prefix + kGameStripPack, strips) || !MakeCommonPack(set + 1, common) ||
                    !AddTextResource(store, files, resources, prefix + kGameCommonPack, common))
                    return false;
            }
            return true;
        }

        // The world map's overview pack under both asset folder prefixes and its grid record of
        // each resource set (GameOverviewData.h).
        bool AddOverview(ObjectStore& store, FileSet& files, ResourceManager& resources)
        {
            for (int set = 0; set < 2; ++set)
            {
                std::string pack;
                // The pack's name is built from the folder prefix, but the grid's name is taken
                // whole from its table. The grid maker takes no set, so the two grid records come
                // from the same call.
                if (!MakeGameOverviewPack(set + 1, pack) ||
                    !AddTextResource(store, files, resources, std::string(kGameAssetPrefixes[set]) + kGameOverviewPack, pack) ||
                    !AddTextResource(store, files, resources, kGameOverviewGridRecords[set], MakeGameOverviewGrid()))
                    return false;
            }
            return true;
        }

        // Several resource names may share one font file. The font is then made once and entered
        // under each name, which avoids storing the file's bytes again.
        bool AddFonts(ObjectStore& store, FileSet& files, ResourceManager& resources)
        {
            std::map<std::string, Font*> byFile;
            for (const GameFontResource& resource : kGameFonts)
            {
                // A reference into the map: operator[] inserts null for a new file, and assigning
                // through the reference remembers the font for later entries. The family name
                // comes from the first entry that uses the file, as later ones don't reach
                // AddFont.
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
        // Byte i has the value i, so a reader can check any position of the entry. The first byte
        // is zero, which is why the string is built by push_back and not from a literal.
        for (int i = 0; i < kGameNumbersCount; ++i)
            numbers.push_back(static_cast<char>(i));
        return WriteResourcePack({{std::string(kGameQuartersEntry) + kPackImageSuffix, quarters}, {kGameNumbersEntry, numbers}}, pack);
    }

    namespace
    {
        // A map's graphics layer of floor inside a one-cell wall (graphic kGamePlaceMapWall).
        std::string WalledFloor(int width, int height, int floor)
        {
            // One byte per cell, row after row from the top, so the result is width * height bytes
            // long. SetMapCell relies on this layout.
            std::string cells;
            for (int row = 0; row < height; ++row)
                for (int column = 0; column < width; ++column)
                {
                    const bool wall = row == 0 || row == height - 1 || column == 0 || column == width - 1;
                    // Graphics above 127, such as 133, may turn negative as a char, but the stored
                    // byte is the same. A graphic has to fit in 0 to 255.
                    cells.push_back(static_cast<char>(wall ? kGamePlaceMapWall : floor));
                }
            return cells;
        }

        void SetMapCell(std::string& cells, int width, int column, int row, int graphic)
        {
            // In a map 26 wide, column 6 of row 2 is byte 2 * 26 + 6 = 58. The width must be the
            // one the cells were made with, and the position is not checked.
            cells[static_cast<size_t>(row) * width + column] = static_cast<char>(graphic);
        }

        // The entry point from the world map (graphic 133) across `length` cells from (column,
        // row), and the door to map 0 (graphic 124) in the bottom row at doorColumn and the
        // column after it.
        void AddEntryAndDoor(std::string& cells, int width, int height, int column, int row, int length, int doorColumn)
        {
            // Overwrites cells of a finished floor, so WalledFloor has to run first. For place map
            // 1 (width 26, height 8, entry column 6) the entry takes bytes 58 and 59, and the door
            // replaces the wall at bytes 185 and 186.
            for (int k = 0; k < length; ++k)
                SetMapCell(cells, width, column + k, row, 133);
            for (int k = 0; k < 2; ++k)
                SetMapCell(cells, width, doorColumn + k, height - 1, 124);
        }
    }

    std::string MakeGameMap26()
    {
        // Floor graphic 1 is also what MakeGameMap22 puts back over the farm cell, so the two have
        // to change together.
        std::string cells = WalledFloor(kGameMap26Width, kGameMap26Height, 1);
        AddEntryAndDoor(cells, kGameMap26Width, kGameMap26Height, kGameMap26EntryColumn, kGameMap26EntryRow, kGameMap26EntryLength, 3);
        SetMapCell(cells, kGameMap26Width, kGameMap26FishingColumn, kGameMap26FishingRow, 97);
        SetMapCell(cells, kGameMap26Width, kGameMap26FarmColumn, kGameMap26FarmRow, kGameMap26FarmGraphic);
        return cells;
    }

    std::string MakeGameMap22()
    {
        // Starts from map 26, so any change there carries over, including the entry point, the
        // door and the fishing spot. The farm's entrance is turned back into floor, and two cells
        // of the bottom wall become a passage of graphic 121. The passage is written last and
        // would replace the door if their columns met.
        std::string cells = MakeGameMap26();
        SetMapCell(cells, kGameMap26Width, kGameMap26FarmColumn, kGameMap26FarmRow, 1);
        for (int column = kGameMap22PassageColumn; column < kGameMap22PassageColumn + 2; ++column)
            SetMapCell(cells, kGameMap26Width, column, kGameMap26Height - 1, 121);
        return cells;
    }

    std::string MakeGameFarmMap()
    {
        // Unlike the other maps here, this one gets neither entry point nor door. Its four plots
        // sit in one row, kGameFarmPlotStep columns apart, so the last is three steps right of the
        // first and must still lie inside the wall.
        std::string cells = WalledFloor(kGameFarmWidth, kGameFarmHeight, 1);
        for (int plot = 0; plot < 4; ++plot)
            SetMapCell(cells, kGameFarmWidth, kGameFarmFirstPlotColumn + plot * kGameFarmPlotStep, kGameFarmPlotRow, 136);
        // The name cell and the right anchor are in row 1, and the left anchor is in column 1: the
        // first cells inside the wall.
        SetMapCell(cells, kGameFarmWidth, kGameFarmNameColumn, 1, 110);
        SetMapCell(cells, kGameFarmWidth, kGameFarmRightAnchorColumn, 1, 176);
        SetMapCell(cells, kGameFarmWidth, 1, kGameFarmLeftAnchorRow, 177);
        return cells;
    }

    std::string MakeGamePlaceMap(const GamePlaceMap& place)
    {
        std::string cells = WalledFloor(place.width, kGamePlaceMapHeight, place.floor);
        AddEntryAndDoor(cells, place.width, kGamePlaceMapHeight, place.entryColumn, kGamePlaceMapEntryRow, kGamePlaceMapEntryLength,
                        kGamePlaceMapDoorColumn);
        // Only map 3 matches. It is 30 wide, so fishing at column 14 of row 6 is byte 194 and the
        // farm's entrance at column 20 is byte 200. Row 6 is the last floor row, because row 7 of
        // the 8 is the wall.
        if (place.map == kGamePlaceMapOutingsMap)
        {
            SetMapCell(cells, place.width, kGamePlaceMapFishingColumn, kGamePlaceMapOutingsRow, kGamePlaceMapFishingGraphic);
            SetMapCell(cells, place.width, kGamePlaceMapFarmColumn, kGamePlaceMapOutingsRow, kGamePlaceMapFarmGraphic);
        }
        return cells;
    }

    bool MakeGameMapPack(std::string& pack)
    {
        // Entry names are record numbers, one above the map number. The place maps 1 to 6 become
        // records 2 to 7 and so don't collide with the three listed here.
        std::vector<PackEntry> records = {{"26", MakeGameMap26()}, {"22", MakeGameMap22()}, {"25", MakeGameFarmMap()}};
        for (const GamePlaceMap& place : kGamePlaceMaps)
            records.push_back({std::to_string(place.map + 1), MakeGamePlaceMap(place)});
        return WriteResourcePack(records, pack);
    }

    std::string MakeGameSoundWAV(int id)
    {
        // Ids from 80 up get the music length, lower ones the effect length.
        const int frames = id >= 80 ? kGameMusicFrames : kGameEffectFrames;
        const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
        std::string wav = "RIFF";
        // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format
        // chunk and 8 for the data chunk's header make 36, plus the samples.
        AppendLittleEndian(wav, 36 + dataBytes, 4);
        wav += "WAVEfmt ";
        AppendLittleEndian(wav, 16, 4);                  // format chunk size
        AppendLittleEndian(wav, 1, 2);                   // integer PCM
        AppendLittleEndian(wav, 1, 2);                   // mono
        AppendLittleEndian(wav, kGameSoundRate, 4);
        AppendLittleEndian(wav, kGameSoundRate * 2, 4);  // bytes per second
        AppendLittleEndian(wav, 2, 2);                   // bytes per frame
        AppendLittleEndian(wav, 16, 2);                  // bits per sample
        wav += "data";
        AppendLittleEndian(wav, dataBytes, 4);
        // Each id its own pitch, 220 Hz up in steps of 10 Hz, at a quarter of full scale,
        // faded out over the last fifth so that it ends without a click.
        const double pitch = 220.0 + 10.0 * id;
        // The fade stays at 1 while the ratio is 1 or more. With 1000 frames it is 1 up to frame
        // 800, 0.5 at frame 900 and 0.005 at frame 999.
        for (int i = 0; i < frames; ++i)
        {
            const double fade = std::min(1.0, (frames - i) / (frames * 0.2));
            const double value = 8192.0 * fade * std::sin(2.0 * std::numbers::pi * pitch * i / kGameSoundRate);
            // Going through int16_t and then uint16_t keeps the two's complement bits of negative
            // samples: -1 is written as 0xFF, 0xFF.
            AppendLittleEndian(wav, static_cast<uint16_t>(static_cast<int16_t>(std::lround(value))), 2);
        }
        return wav;
    }

    // The common way in for the palette, packs, pictures and grids. It fails only when the store
    // gives no asset, and then nothing has been added to the files or the manager.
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
        std::string palette, pack, maps;
        // The steps run left to right, each Make call filling the string that the next
        // AddTextResource stores. When a later step fails, assets of the earlier ones are already
        // in the file set, so after a null result the set is incomplete.
        if (resources == nullptr || !MakePalettePNG(palette) || !AddTextResource(store, files, *resources, kGamePaletteResource, palette) ||
            !AddFonts(store, files, *resources) || !MakeGamePack(pack) || !AddTextResource(store, files, *resources, kGamePackResource, pack) ||
            !MakeGameMapPack(maps) || !AddTextResource(store, files, *resources, kGameMapPackResource, maps) ||
            !AddSounds(store, files, *resources) || !AddPictures(store, files, *resources) || !AddMapPictures(store, files, *resources) ||
            !AddOverview(store, files, *resources))
            return nullptr;
        // The manager goes into the main data file at the path id of its fixed slot, while the
        // assets it names go into kGameResourcesFile. It is added last, so a failed run leaves no
        // manager in the file set.
        files.Add(mainDataFile, resources, MainDataPathID(kResourceManagerSlot));
        return resources;
    }
}
