/*
 * Finds the font files in a folder and maps each (family, engine style) pair to one file and face.
 * ListFontFiles collects the paths, RegisterFontFiles asks GetFaceInfo about each file's faces,
 * and GetFaceInfo answers from a fixed name table or, failing that, through FreeType. The
 * process-wide registry, the folder name and the lookup table are function-local statics, created
 * on first use. Changing the folder affects the next listing only; the registry stays as it is
 * until it is built or set again.
 */
#include "Runtime/Filters/Misc/SystemFontRegistry.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iterator>
#include <set>

namespace
{
    const char kDeviceSystemFontFolder[] = "/System/Library/Fonts/Cache";

    // Hands out the registry for writing, which the build and set functions need;
    // GetSystemFontRegistry returns the same object as const.
    SystemFontRegistry& Registry()
    {
        static SystemFontRegistry registry;
        return registry;
    }

    std::string& SystemFontFolder()
    {
        static std::string folder(kDeviceSystemFontFolder);
        return folder;
    }

    // One record of the known-file table. Face flags: only the scalable bit is ever consulted,
    // and every known file is scalable.
    struct KnownSystemFont
    {
        // Compared exactly: "ArialBold" is found, "arialbold" and "ArialBold.ttf" are not.
        const char* fileName;   // the file's name without folder and extension
        const char* family;
        // Takes no part in the registry key; it only settles which of two files keeps a key they
        // share.
        const char* styleName;
        // These bits, not styleName, pick the engine style: GeezaProBold is named "Bold" but has
        // 0, so it competes with GeezaPro for one key.
        long styleFlags;        // FreeType's bits: 1 italic, 2 bold
    };

    // The device's font files known by name, so that start-up need not open them.
    const KnownSystemFont kKnownSystemFonts[] = {
        {"AppleColorEmoji", "Apple Color Emoji", "Regular", 0},
        {"AppleColorEmoji@2x", "Apple Color Emoji", "Regular", 0},
        {"AppleGothic", "AppleGothic", "Regular", 0},
        {"Arial", "Arial", "Regular", 0},
        {"ArialBold", "Arial", "Bold", 2},
        {"ArialBoldItalic", "Arial", "Bold Italic", 3},
        {"ArialItalic", "Arial", "Italic", 1},
        {"ArialHB", "Arial Hebrew", "Regular", 0},
        {"ArialHBBold", "Arial Hebrew", "Bold", 2},
        {"ArialRoundedMTBold", "Arial Rounded MT Bold", "Regular", 0},
        {"BanglaSangamMN", "Bangla Sangam MN", "Regular", 0},
        {"CourierNew", "Courier New", "Regular", 0},
        {"CourierNewBold", "Courier New", "Bold", 2},
        {"CourierNewBoldItalic", "Courier New", "Bold Italic", 3},
        {"CourierNewItalic", "Courier New", "Italic", 1},
        {"DB_LCD_Temp-Black", "DB LCD Temp", "Black", 0},
        {"DevanagariSangamMN", "Devanagari Sangam MN", "Regular", 0},
        {"Fallback", ".PhoneFallback", "Regular", 0},
        {"GeezaPro", "Geeza Pro", "Regular", 0},
        {"GeezaProBold", "Geeza Pro", "Bold", 0},
        {"Georgia", "Georgia", "Regular", 0},
        {"GeorgiaBold", "Georgia", "Bold", 2},
        {"GeorgiaBoldItalic", "Georgia", "Bold Italic", 3},
        {"GeorgiaItalic", "Georgia", "Italic", 1},
        {"GujaratiSangamMN", "Gujarati Sangam MN", "Regular", 0},
        {"GurmukhiMN", "Gurmukhi MN", "Regular", 0},
        {"HKGPW3UI", ".HKGPW3UI", "Regular", 0},
        {"HiraginoKakuGothicProNW3", "Hiragino Kaku Gothic ProN", "W3", 0},
        {"HiraginoKakuGothicProNW6", "Hiragino Kaku Gothic ProN", "W6", 2},
        {"Kailasa", "Kailasa", "Bold", 0},
        {"KannadaSangamMN", "Kannada Sangam MN", "Regular", 0},
        {"LastResort", ".LastResort", "Regular", 0},
        {"LockClock", ".Lock Clock", "Light", 0},
        {"MalayalamSangamMN", "Malayalam Sangam MN", "Regular", 0},
        {"OriyaSangamMN", "Oriya Sangam MN", "Regular", 0},
        {"PhoneKeyCaps", ".PhoneKeyCaps", "Regular", 2},
        {"PhoneKeyCapsTwo", ".PhoneKeyCapsTwo", "Regular", 2},
        {"PhonepadTwo", ".PhonepadTwo", "Regular", 0},
        {"STHeiti-Light", "Heiti TC", "Light", 0},
        {"STHeiti-Medium", "Heiti TC", "Medium", 2},
        {"SinhalaSangamMN", "Sinhala Sangam MN", "Regular", 0},
        {"TamilSangamMN", "Tamil Sangam MN", "Regular", 0},
        {"TeluguSangamMN", "Telugu Sangam MN", "Regular", 0},
        {"Thonburi", "Thonburi", "Regular", 0},
        {"ThonburiBold", "Thonburi", "Bold", 2},
        {"TimesNewRoman", "Times New Roman", "Regular", 0},
        {"TimesNewRomanBold", "Times New Roman", "Bold", 2},
        {"TimesNewRomanBoldItalic", "Times New Roman", "Bold Italic", 3},
        {"TimesNewRomanItalic", "Times New Roman", "Italic", 1},
        {"TrebuchetMS", "Trebuchet MS", "Regular", 0},
        {"TrebuchetMSBold", "Trebuchet MS", "Bold", 2},
        {"TrebuchetMSBoldItalic", "Trebuchet MS", "Bold Italic", 3},
        {"TrebuchetMSItalic", "Trebuchet MS", "Italic", 1},
        {"Verdana", "Verdana", "Regular", 0},
        {"VerdanaBold", "Verdana", "Bold", 2},
        {"VerdanaBoldItalic", "Verdana", "Bold Italic", 3},
        {"VerdanaItalic", "Verdana", "Italic", 1},
        {"Zapfino", "Zapfino", "Regular", 1},
        {"_H_AmericanTypewriter", "American Typewriter", "Regular", 0},
        {"_H_Baskerville", "Baskerville", "Regular", 0},
        {"_H_ChalkboardSE", "Chalkboard SE", "Light", 0},
        {"_H_Cochin", "Cochin", "Regular", 0},
        {"_H_Courier", "Courier", "Regular", 0},
        {"_H_Futura", "Futura", "Medium", 0},
        {"_H_Helvetica", "Helvetica", "Regular", 0},
        {"_H_HelveticaNeue", "Helvetica Neue", "Regular", 0},
        {"_H_HelveticaNeueExtras", "Helvetica Neue", "Light", 0},
        {"_H_MarkerFeltThin", "Marker Felt", "Thin", 0},
        {"_H_MarkerFeltWide", "Marker Felt", "Wide", 2},
        {"_H_Noteworthy", "Noteworthy", "Light", 0},
        {"_H_Palatino", "Palatino", "Regular", 0},
        {"_H_SnellRoundhand", "Snell Roundhand", "Regular", 0},
        {"_H__PO_Bodoni-Ornaments", "Bodoni Ornaments", "Regular", 0},
        {"_H_Bodoni-Ornaments", "Bodoni Ornaments", "Regular", 0},
        {"_H__PO_Bodoni72-Book-SmallCaps", "Bodoni 72 Smallcaps", "Book", 0},
        {"_H_Bodoni72-Book-SmallCaps", "Bodoni 72 Smallcaps", "Book", 0},
        {"_H__PO_Bodoni72-OldStyle", "Bodoni 72 Oldstyle", "Book", 0},
        {"_H_Bodoni72-OldStyle", "Bodoni 72 Oldstyle", "Book", 0},
        {"_H__PO_Bodoni72", "Bodoni 72", "Book", 0},
        {"_H_Bodoni72", "Bodoni 72", "Book", 0},
        {"_H__PO_BradleyHand-Bold", "Bradley Hand", "Bold", 0},
        {"_H_BradleyHand-Bold", "Bradley Hand", "Bold", 0},
        {"_H__PO_Didot", "Didot", "Regular", 0},
        {"_H_Didot", "Didot", "Regular", 0},
        {"_H__PO_GillSans", "Gill Sans", "Regular", 0},
        {"_H_GillSans", "Gill Sans", "Regular", 0},
        {"_H__PO_HoeflerText", "Hoefler Text", "Regular", 0},
        {"_H_HoeflerText", "Hoefler Text", "Regular", 0},
        {"_H__PO_Optima", "Optima", "Regular", 0},
        {"_H_Optima", "Optima", "Regular", 0},
        {"_H__PO_PartyLET", "Party LET", "Plain", 0},
        {"_H_PartyLET", "Party LET", "Plain", 0},
        {"_H__PO_ZapfDingbats", "Zapf Dingbats", "Regular", 0},
        {"_H_ZapfDingbats", "Zapf Dingbats", "Regular", 0},
        {"_PO_AcademyEngraved", "Academy Engraved LET", "Plain", 0},
        {"AcademyEngraved", "Academy Engraved LET", "Plain", 0},
        {"_PO_Chalkduster", "Chalkduster", "Regular", 0},
        {"Chalkduster", "Chalkduster", "Regular", 0},
        {"_PO_Copperplate", "Copperplate", "Regular", 0},
        {"Copperplate", "Copperplate", "Regular", 0},
        {"_PO_HiraginoMinchoProNW3", "Hiragino Mincho ProN", "W3", 0},
        {"HiraginoMinchoProNW3", "Hiragino Mincho ProN", "W3", 0},
        {"_PO_HiraginoMinchoProNW6", "Hiragino Mincho ProN", "W6", 2},
        {"HiraginoMinchoProNW6", "Hiragino Mincho ProN", "W6", 2},
        {"_PO_Papyrus", "Papyrus", "Regular", 0},
        {"Papyrus", "Papyrus", "Regular", 0},
        {"EuphemiaCAS", "Euphemia UCAS", "Regular", 0},
        {"STFangsongCore", ".STFangsongCore", "Regular", 0},
        {"STKaitiCore", ".STKaitiCore", "Regular", 0},
        {"STSongCore", ".STSongCore", "Regular", 0},
        {"_H_Marion", "Marion", "Regular", 0},
        {"AppleSDGothicNeoBold", "Apple SD Gothic Neo", "Bold", 0},
        {"AppleSDGothicNeoMedium", "Apple SD Gothic Neo", "Medium", 0},
        {"Symbol", "Symbol", "Regular", 0},
        {"_H_Avenir", "Avenir", "Book", 0},
        {"_H_AvenirNext", "Avenir Next", "Bold", 2},
        {"_H_AvenirNextCondensed", "Avenir Next Condensed", "Bold", 2},
    };

    // The values point into kKnownSystemFonts, which lives for the whole program, so no record is
    // copied.
    typedef std::map<std::string, const KnownSystemFont*> KnownSystemFontTable;

    const KnownSystemFontTable& GetKnownSystemFontTable()
    {
        static KnownSystemFontTable table;
        // Filled on the first call only. emplace keeps the earlier record if a file name is listed
        // twice, so a repeated name would not raise the count.
        if (table.empty())
            for (const KnownSystemFont& font : kKnownSystemFonts)
                table.emplace(font.fileName, &font);
        return table;
    }

    // The style name that wins a clash of two files offering the same (family, engine style).
    const char* CanonicalStyleName(int engineStyle)
    {
        // Engine styles number bold as 1 and italic as 2, the reverse of FreeType's bits, so
        // FreeType flags must be converted before they are passed here.
        switch (engineStyle)
        {
        case 1: return "Bold";
        case 2: return "Italic";
        case 3: return "Bold Italic";
        default: return "Regular";
        }
    }
}

const SystemFontRegistry& GetSystemFontRegistry()
{
    // The reference stays good across a rebuild, because the object is assigned to and not
    // replaced. Iterators and references to its entries do not.
    return Registry();
}

void SetSystemFontRegistry(const SystemFontRegistry& registry)
{
    Registry() = registry;
}

void SetSystemFontFolder(const std::string& folder)
{
    SystemFontFolder() = folder.empty() ? std::string(kDeviceSystemFontFolder) : folder;
}

void ListFontFiles(const std::vector<std::string>& folders, std::vector<std::string>& paths)
{
    // Cleared before the folders are read, so `paths` must not be the same vector as `folders`.
    paths.clear();
    for (const std::string& folder : folders)
    {
        // The set hands the entries back sorted, whatever order the file system lists them in.
        // RegisterFontFiles depends on the order when files share a key, so the same files give
        // the same registry on each run.
        std::set<std::string> entries;
        // A folder that cannot be listed adds nothing, and the folders after it are still tried.
        if (!ListDirectoryEntries(folder, entries))
            continue;
        for (const std::string& path : entries)
            if (EndsWith(path, "ttf") || EndsWith(path, "ttc") || EndsWith(path, "otf") || EndsWith(path, "dfont"))
                paths.push_back(path);
    }
}

void ListSystemFontFiles(std::vector<std::string>& paths)
{
    static std::vector<std::string> folders;
    // assign drops what the last call left, so the list holds exactly one folder, the current one.
    folders.assign(1, SystemFontFolder());
    ListFontFiles(folders, paths);
}

bool LookupKnownSystemFont(const std::string& fileName, std::string& family, std::string& styleName, long& styleFlags, long& faceFlags)
{
    const KnownSystemFontTable& table = GetKnownSystemFontTable();
    const auto it = table.find(fileName);
    // On a miss the four outputs are left untouched, and GetFaceInfo goes on to fill them from the
    // file itself.
    if (it == table.end())
        return false;
    family = it->second->family;
    styleName = it->second->styleName;
    styleFlags = it->second->styleFlags;
    faceFlags = FT_FACE_FLAG_SCALABLE;
    return true;
}

size_t GetKnownSystemFontCount()
{
    return GetKnownSystemFontTable().size();
}

bool GetFaceInfo(const std::string& path, int& faceIndex, std::string& family, std::string& styleName, long& styleFlags, long& faceFlags)
{
    // "/Some/Folder/Arial.ttf" is looked up as "Arial". Folder and extension play no part and the
    // file is not opened, so a hit does not show that the path exists.
    if (LookupKnownSystemFont(RemovePathExtension(GetLastPathComponent(path)), family, styleName, styleFlags, faceFlags))
        return true;
    FT_Face face = nullptr;
    // faceIndex is read here as the face to open; the next step overwrites it with the number of
    // faces in the file.
    if (FT_New_Face(GetFreeTypeLibrary(), path.c_str(), faceIndex, &face) != 0)
        return false;
    faceIndex = static_cast<int>(face->num_faces);
    // Without a family name there is nothing to build a registry key from. The face is open by
    // now, so this exit has to release it too.
    if (face->family_name == nullptr)
    {
        FT_Done_Face(face);
        return false;
    }
    // The names belong to the face, so they are copied into the strings before FT_Done_Face frees
    // it.
    family = face->family_name;
    // A missing style name becomes an empty string. It equals no canonical name, so such a face
    // can take a free key but cannot displace another file.
    styleName = face->style_name != nullptr ? face->style_name : "";
    styleFlags = face->style_flags;
    faceFlags = face->face_flags;
    FT_Done_Face(face);
    return true;
}

namespace
{
    void RegisterFontFiles(SystemFontRegistry& registry, const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
        {
            // Starts at 1 so that face 0 is tried, then takes the value GetFaceInfo hands back. A
            // collection of three faces sets it to 3 and faces 1 and 2 follow; a known file sets
            // it to 0 and the loop ends after one pass.
            int count = 1;
            for (int i = 0; i < count; ++i)
            {
                // A copy, because GetFaceInfo may overwrite its argument while i must still name
                // the face being registered.
                int faceIndex = i;
                std::string family, styleName;
                long styleFlags = 0, faceFlags = 0;
                // If face 0 fails, count is still 1 and the file is given up. If a later face
                // fails, count already holds the real number and the remaining faces are still
                // tried.
                if (!GetFaceInfo(path, faceIndex, family, styleName, styleFlags, faceFlags))
                    continue;
                // A known file answers with i itself, so only its face 0 is read; an opened file
                // answers with its face count.
                count = faceIndex;
                // Bitmap-only faces are left out. The test comes after count is set, so a file
                // whose first face is skipped still has its other faces read.
                if (!(faceFlags & FT_FACE_FLAG_SCALABLE))
                    continue;
                const FontFaceKey key(family.c_str(), EngineStyleFromFreeTypeStyle(styleFlags));
                SystemFontLocation location;
                location.path = path;
                location.faceIndex = i;
                const auto it = registry.find(key);
                // The first file to offer a key gets it, and a later one replaces it only if its
                // style name is the canonical one. GeezaPro ("Regular") and GeezaProBold ("Bold")
                // both have flags 0, and the "Regular" one ends up with the key. When both names
                // are canonical the later file wins: "AppleColorEmoji@2x" sorts after
                // "AppleColorEmoji." and takes its place.
                if (it == registry.end())
                    registry.emplace(key, location);
                else if ((it->second.path != path || it->second.faceIndex != i) && styleName == CanonicalStyleName(key.style))
                    it->second = location;
            }
        }
    }
}

void BuildSystemFontRegistry(SystemFontRegistry& registry, const std::vector<std::string>& folders)
{
    std::vector<std::string> paths;
    ListFontFiles(folders, paths);
    // Adds to what the caller's registry already holds. Entries in it count as earlier files when
    // a key clashes.
    RegisterFontFiles(registry, paths);
}

void BuildSystemFontRegistry()
{
    std::vector<std::string> paths;
    ListSystemFontFiles(paths);
    // Built in a local and then moved in, so a second run replaces the old entries and does not
    // merge with them.
    SystemFontRegistry registry;
    RegisterFontFiles(registry, paths);
    Registry() = std::move(registry);
}

const std::vector<std::string>& GetDefaultFallbackFontNames()
{
    // Built once and shared by reference. "Arial", "Hiragino Kaku Gothic ProN", "Heiti TC",
    // "AppleGothic" and ".LastResort" are spelled as in the known-file table; a changed spelling
    // would no longer match those families.
    static const std::vector<std::string> names = {
        "Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
        "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort", "LastResort",
    };
    return names;
}
