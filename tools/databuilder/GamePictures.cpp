#include "tools/databuilder/GamePictures.h"

#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace DataBuilder
{
    // Pictures per bank of the colour rule (red 8 to 254 in steps of 2).
    constexpr int kPicturesPerBank = 124;

    namespace
    {
        constexpr int kMaxFrames = 14;
        constexpr bool FramesFit()
        {
            for (const NamedGamePicture& picture : kNamedGamePictures)
                if (picture.frames < 1 || picture.frames > kMaxFrames)
                    return false;
            return true;
        }
        // The colour rule below stays distinct (and below white) within these bounds.
        constexpr int kNamedCount = static_cast<int>(sizeof(kNamedGamePictures) / sizeof(kNamedGamePictures[0]));
        static_assert(kNamedCount + kGameSpriteFrameCount <= 2 * kPicturesPerBank, "the pictures' colour rule covers 248 pictures");
        static_assert(FramesFit(), "the pictures' colour rule covers 1 to 14 frames");
    }

    const std::vector<GamePicture>& GamePictures()
    {
        static const std::vector<GamePicture> pictures = [] {
            std::vector<GamePicture> all;
            for (const NamedGamePicture& named : kNamedGamePictures)
                all.push_back({named.name, {named.frameWidth[0], named.frameWidth[1]}, {named.frameHeight[0], named.frameHeight[1]},
                               named.frames, named.packed});
            for (int i = 0; i < kGameSpriteFrameCount; ++i)
                all.push_back({kGameSpriteFrameStem + std::to_string(i), {kGameSpriteFrameWidth[0], kGameSpriteFrameWidth[1]},
                               {kGameSpriteFrameHeight[0], kGameSpriteFrameHeight[1]}, 1, false});
            return all;
        }();
        return pictures;
    }

    uint32_t GamePictureColour(int picture, int frame, int scale)
    {
        // Red steps by 2 per picture; past the first bank of pictures blue is 30 higher.
        const uint32_t bank = static_cast<uint32_t>(picture) / kPicturesPerBank;
        const uint32_t red = 8 + 2 * (static_cast<uint32_t>(picture) % kPicturesPerBank);
        const uint32_t green = 20 + 18 * static_cast<uint32_t>(frame);
        const uint32_t blue = 60 + 120 * static_cast<uint32_t>(scale) + 30 * bank;
        return red << 16 | green << 8 | blue;
    }

    uint32_t GamePictureColour(const std::string& name, int frame, int scale)
    {
        const std::vector<GamePicture>& pictures = GamePictures();
        for (size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i].name == name)
                return GamePictureColour(static_cast<int>(i), frame, scale);
        return 0;
    }

    namespace
    {
        bool EncodeRGBA(int width, int height, std::vector<uint8_t>& pixels, std::string& bytes)
        {
            dynamic_array<uint8_t> png;
            if (!EncodeImageToPNG(ImageReference(width, height, width * 4, kTexFormatRGBA32, pixels.data()), png))
                return false;
            bytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
            return true;
        }

        // Pixel (x, y) counted from the top of a picture `height` rows high: the encoder writes
        // the buffer's last row first.
        void PutTopDown(std::vector<uint8_t>& pixels, int width, int height, int x, int y, uint32_t rgb, uint8_t alpha = 255)
        {
            uint8_t* pixel = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
            pixel[0] = static_cast<uint8_t>(rgb >> 16);
            pixel[1] = static_cast<uint8_t>(rgb >> 8);
            pixel[2] = static_cast<uint8_t>(rgb);
            pixel[3] = alpha;
        }

        // Whether frame `frame` of the named picture is a framed panel piece, and which of its
        // sides are outer (top, right, bottom, left).
        bool PanelPieceSides(const std::string& name, int frame, bool sides[4])
        {
            const bool corner = name == "Ui/PanelCorners";
            if (corner && GamePanelTabEndStyle(frame) >= 0)
            {
                sides[0] = sides[1] = true;
                sides[2] = sides[3] = false;
                return true;
            }
            if ((!corner && name != "Ui/PanelEdges") || frame < 0 || frame >= 4 * kGamePanelStyles)
                return false;
            const int n = frame % 4;
            if (corner)
            {
                sides[0] = n < 2;
                sides[2] = n >= 2;
                sides[1] = n == 1 || n == 3;
                sides[3] = n == 0 || n == 2;
            }
            else
                for (int side = 0; side < 4; ++side)
                    sides[side] = side == n;
            return true;
        }

        // The light colour of the controls' icons (not the marker's white, which tests look for).
        constexpr uint32_t kGameIconInk = 0xF0F0E0;
        // The dark colour of the check mark's tick.
        constexpr uint32_t kGameTickInk = 0x102020;

        // How far (fx, fy) lies inside a cloud of w x h, in pixels to the nearest edge: three puffs
        // over a flat base; negative outside.
        int CloudDepth(int fx, int fy, int w, int h)
        {
            struct Puff
            {
                int x, y, r;
            };
            const Puff puffs[3] = {{w * 3 / 10, h * 6 / 10, h * 4 / 10}, {w / 2, h / 2, h / 2 - 1}, {w * 7 / 10, h * 6 / 10, h * 4 / 10}};
            int depth = -1;
            for (const Puff& puff : puffs)
            {
                const double d = std::sqrt(double(fx - puff.x) * (fx - puff.x) + double(fy - puff.y) * (fy - puff.y));
                depth = std::max(depth, static_cast<int>(std::floor(puff.r - d)));
            }
            const int left = w * 3 / 10, right = w * 7 / 10, top = h * 6 / 10, bottom = h - 1;
            if (fx >= left && fx <= right && fy >= top && fy <= bottom)
                depth = std::max(depth, bottom - fy);
            return depth;
        }

        // What a control's picture shows over its flat frame colour, so that a person sees what
        // the control does: fx, fy inside a frame of w x h. Every icon leaves the frame's centre
        // pixel and its marker corner in the frame colour. Answers whether the pixel is the
        // icon's; alpha 0 makes it clear.
        bool ControlIconPixel(const std::string& name, int frame, int fx, int fy, int w, int h, uint32_t& rgb, uint8_t& alpha)
        {
            const int cx = w / 2, cy = h / 2, dx = fx - cx, dy = fy - cy, m = std::min(w, h);
            const int t = std::max(2, m / 14);  // stroke
            const auto near = [&](int value, int target) { return value >= target - t / 2 && value < target - t / 2 + t; };
            const auto ink = [&](uint32_t colour) {
                rgb = colour;
                alpha = 255;
                return true;
            };
            if (name == "CheckMarks")
            {
                // Frame 0: an empty box, a border of the frame colour around a light inside.
                // Frame 1: a dark tick on nothing, drawn over the box.
                if (frame == 0)
                    return fx >= 2 * t && fx < w - 2 * t && fy >= 2 * t && fy < h - 2 * t && !(dx == 0 && dy == 0) ? ink(0xF4F4EC) : false;
                const int u = m / 10;
                // The short stroke down to the bottom point, then the long one up to the right.
                const int bx = 4 * u, by = 7 * u;
                const bool shortStroke = fx >= 2 * u && fx <= bx && std::abs((fy - by) - (fx - bx)) <= t;
                const bool longStroke = fx >= bx && fx <= 8 * u && std::abs((fy - by) + (fx - bx)) <= t;
                if (shortStroke || longStroke)
                    return ink(kGameTickInk);
                if (fx == 0 && fy == 0)
                    return false;
                rgb = 0;
                alpha = 0;
                return true;
            }
            if (name == "Xiangqi/MarkA" || name == "Xiangqi/MarkB")
            {
                // The Xiangqi cursor's mark (green) and the target's (orange): a small disc, clear
                // around it.
                const int radius = m / 2, d2 = dx * dx + dy * dy;
                if (d2 > radius * radius)
                {
                    if (fx == 0 && fy == 0)
                        return false;
                    rgb = 0;
                    alpha = 0;
                    return true;
                }
                return ink(name == "Xiangqi/MarkA" ? 0x30C040 : 0xF08020);
            }
            if (name == "Ui/ReadyMark" || name == "Ui/OwnerMark" || name == "Ui/TurnMarker" || name == "Ui/BetHint")
            {
                // The table's marks, clear around them: ready a green disc with a light tick, the
                // owner a gold disc with a dark ring, the turn a yellow triangle pointing right at
                // the label, the bet hint a light arrow pointing down at the square.
                const int radius = m / 2 - 1, d2 = dx * dx + dy * dy;
                bool inside = false;
                uint32_t colour = 0;
                if (name == "Ui/ReadyMark" || name == "Ui/OwnerMark")
                {
                    inside = d2 <= radius * radius;
                    if (name == "Ui/ReadyMark")
                    {
                        const int u = std::max(1, m / 10);
                        const bool tick = (dx >= -3 * u && dx <= -u && std::abs((dy - u) - (dx + u)) <= u) ||
                                          (dx >= -u && dx <= 3 * u && std::abs((dy - u) + (dx + u)) <= u);
                        colour = tick ? 0xF4F4EC : 0x2FA84A;
                    }
                    else
                        colour = d2 > (radius - t) * (radius - t) ? 0x7A5A10 : 0xE8B828;
                }
                else if (name == "Ui/TurnMarker")
                {
                    inside = dx >= -radius && dx <= radius && std::abs(dy) * 2 <= radius - dx;
                    colour = 0xF0D030;
                }
                else
                {
                    const bool shaft = std::abs(dx) <= m / 8 && dy >= -radius && dy <= 0;
                    const bool head = dy >= 0 && dy <= radius && std::abs(dx) <= radius - dy;
                    inside = shaft || head;
                    colour = 0xF8F8F8;
                }
                if (!inside)
                {
                    if (fx == 0 && fy == 0)
                        return false;
                    rgb = 0;
                    alpha = 0;
                    return true;
                }
                return ink(colour);
            }
            if (name == "FiveStone0" || name == "FiveStone1")
            {
                // A round stone, clear around it: the first picture black with a lighter spot up
                // on its left, the second white with a dark rim, so that a person tells the two
                // players' stones apart on the light board.
                const int radius = m / 2 - 1, d2 = dx * dx + dy * dy;
                if (d2 > radius * radius)
                {
                    if (fx == 0 && fy == 0)
                        return false;
                    rgb = 0;
                    alpha = 0;
                    return true;
                }
                if (name == "FiveStone1")
                    return ink(d2 > (radius - t) * (radius - t) ? 0x505050 : 0xF8F8F8);
                const int sx = dx + radius / 3, sy = dy + radius / 3;
                return ink(sx * sx + sy * sy <= radius * radius / 16 ? 0x6A6A6A : 0x1E1E1E);
            }
            if (dx == 0 && dy == 0)
                return false;
            const int r = m * 3 / 10;
            if (name == "Ui/QuickButton")  // the quick menu: three bars with a gap in the middle
                return (near(dy, -r / 2 - t) || near(dy, r / 2 + t) || near(dy, 0)) && std::abs(dx) <= r && std::abs(dx) >= t ? ink(kGameIconInk) : false;
            if (name == "Ui/MenuButton")  // the main menu: four squares
                return std::abs(dx) >= t && std::abs(dx) <= r && std::abs(dy) >= t && std::abs(dy) <= r ? ink(kGameIconInk) : false;
            if (name == "Ui/ChatButton")  // chat: a speech bubble's outline with its tail
            {
                const bool box = std::abs(dx) <= r && dy >= -r && dy <= r / 2;
                const bool inner = std::abs(dx) <= r - t && dy >= -r + t && dy <= r / 2 - t;
                const bool tail = dx >= -r / 2 && dx <= -r / 2 + t + (r / 2 + t - (dy - r / 2)) / 2 && dy > r / 2 && dy <= r;
                return (box && !inner) || tail ? ink(kGameIconInk) : false;
            }
            if (name == "Ui/FrameButtonA")  // the shortcut: a diamond's outline
                return std::abs(std::abs(dx) + std::abs(dy) - r) < t ? ink(kGameIconInk) : false;
            if (name == "Ui/FrameButtonB")  // the ring menu: a ring of six dots
            {
                for (int k = 0; k < 6; ++k)
                {
                    const double a = k * 3.14159265358979 / 3;
                    const int px = static_cast<int>(std::lround(r * std::cos(a))), py = static_cast<int>(std::lround(r * std::sin(a)));
                    if ((dx - px) * (dx - px) + (dy - py) * (dy - py) <= t * t + 1)
                        return ink(kGameIconInk);
                }
                return false;
            }
            if (name == "Ui/PanelIcons" && frame < 2)  // the strip menu's back button (shown, pressed): an arrow to the left
            {
                const bool head = dx >= -r && dx <= 0 && std::abs(dy) * 2 <= dx + r;
                const bool stem = dx > 0 && dx <= r && std::abs(dy) <= t;
                return head || stem ? ink(kGameIconInk) : false;
            }
            if (name == "Cloud0" || name == "Cloud1")  // a cloud: light puffs over a flat base, its outline the frame colour, clear around
            {
                const int inside = CloudDepth(fx, fy, w, h);
                if (inside < 0)
                {
                    if (fx == 0 && fy == 0)
                        return false;
                    rgb = 0;
                    alpha = 0;
                    return true;
                }
                return inside >= t ? ink(kGameCloudInk) : false;
            }
            if (name == "TraderFrames")  // a picture frame: the frame colour around a light picture
            {
                const int border = frame == 0 ? m / 4 : m / 8;
                return fx >= border && fx < w - border && fy >= border && fy < h - border ? ink(kGameIconInk) : false;
            }
            if (name == "Ui/CloseIcon")  // close: a cross, open in its middle
                return (std::abs(dx - dy) < t || std::abs(dx + dy) < t) && std::abs(dx) <= r && std::max(std::abs(dx), std::abs(dy)) > 2 * t
                           ? ink(kGameIconInk)
                           : false;
            if (name.rfind("Ui/Arrow", 0) == 0 && name.size() == 10)  // a triangle pointing its way
            {
                const int d = name[9] - '0';
                // Along the arrow's axis from its back (-r) to its point (+r); across it.
                const int along = d == 0 ? -dy : d == 1 ? dy : d == 2 ? -dx : dx;
                const int across = d <= 1 ? dx : dy;
                return along >= -r && along <= r && std::abs(across) * 2 <= r - along ? ink(kGameIconInk) : false;
            }
            return false;
        }

        // The ranks' signs on a 3 x 5 grid, a row of three bits each from the top: A, 2 to 9, 0
        // (the 10 is a 1 and a 0), J, Q, K.
        constexpr uint16_t kCardGlyphs[14] = {
            0b010101111101101, 0b111001111100111, 0b111001111001111, 0b101101111001001, 0b111100111001111, 0b111100111101111,
            0b111001001001001, 0b111101111101111, 0b111101111001111, 0b010110010010111, 0b111101101101111, 0b001001001101010,
            0b111101101111001, 0b101110100110101,
        };

        bool CardGlyphPixel(int glyph, int gx, int gy)
        {
            return gx >= 0 && gx < 3 && gy >= 0 && gy < 5 && (kCardGlyphs[glyph] >> ((4 - gy) * 3 + (2 - gx)) & 1) != 0;
        }

        // The Xiangqi pieces' letters on a 5 x 7 grid, a row of five bits each from the top: king,
        // advisor, elephant, horse, rook, cannon, pawn.
        constexpr uint64_t kXiangqiGlyphs[7] = {
            0b10001'10010'10100'11000'10100'10010'10001, 0b01110'10001'10001'11111'10001'10001'10001,
            0b11111'10000'10000'11110'10000'10000'11111, 0b10001'10001'10001'11111'10001'10001'10001,
            0b11110'10001'10001'11110'10100'10010'10001, 0b01110'10001'10000'10000'10000'10001'01110,
            0b11110'10001'10001'11110'10000'10000'10000,
        };

        // The Xiangqi board and pieces (see kXiangqiBoardWood): false where the frame's flat colour
        // stays (the marker corner, the two other corners, the centre) and for other pictures.
        bool XiangqiPixel(const std::string& name, int frame, int scale, int fx, int fy, int w, int h, uint32_t& rgb, uint8_t& alpha)
        {
            const bool board = name == "Xiangqi/Board", pieces = name == "Xiangqi/Pieces";
            if (!board && !pieces)
                return false;
            const int s = scale + 1, cx = w / 2, cy = h / 2, dx = fx - cx, dy = fy - cy;
            // A piece keeps one more pixel of its flat colour, 5 right and 5 down of the centre,
            // which the names drawn over the bottom rank leave uncovered.
            if ((fx == 0 && fy == 0) || (dx == 0 && dy == 0) || (board && ((fx == w - 1 && fy == 0) || (fx == 0 && fy == h - 1))) ||
                (pieces && dx == 5 && dy == 5))
                return false;
            alpha = 255;
            if (board)
            {
                // The points where the game draws the pieces: 28 s apart across, 27 s down, the
                // first at (23 s - 4, 25 s - 7).
                const int cw = 28 * s, ch = 27 * s, x0 = 23 * s - 4, y0 = 25 * s - 7, x1 = x0 + 8 * cw, y1 = y0 + 9 * ch;
                const auto on = [&](int value, int line) { return value >= line - s / 2 && value < line - s / 2 + s; };
                bool line = false;
                if (fx >= x0 - s / 2 && fx <= x1 + s / 2 && fy >= y0 - s / 2 && fy <= y1 + s / 2)
                {
                    for (int r = 0; r <= 9 && !line; ++r)
                        line = on(fy, y0 + r * ch);
                    for (int c = 0; c <= 8 && !line; ++c)
                        line = on(fx, x0 + c * cw) && (c == 0 || c == 8 || fy <= y0 + 4 * ch || fy >= y0 + 5 * ch);
                    // The palaces' diagonals, files 3 to 5 on the first and last three ranks.
                    for (int top : {0, 7})
                    {
                        const int px = fx - (x0 + 3 * cw), py = fy - (y0 + top * ch);
                        if (px >= 0 && px <= 2 * cw && py >= 0 && py <= 2 * ch)
                            line = line || std::abs(px * ch - py * cw) <= s * cw || std::abs((2 * cw - px) * ch - py * cw) <= s * cw;
                    }
                }
                const bool frameLine = (fx >= x0 - 6 * s && fx <= x1 + 6 * s && fy >= y0 - 6 * s && fy <= y1 + 6 * s) &&
                                       !(fx > x0 - 4 * s && fx < x1 + 4 * s && fy > y0 - 4 * s && fy < y1 + 4 * s);
                rgb = line || frameLine ? kXiangqiBoardLine : kXiangqiBoardWood;
                return true;
            }
            // A piece: an ivory disc with a ring and a letter in its side's colour, clear around.
            const int radius = w / 2 - 1, d2 = dx * dx + dy * dy;
            if (d2 > radius * radius)
            {
                rgb = 0;
                alpha = 0;
                return true;
            }
            const uint32_t ink = frame < 7 ? kXiangqiRed : kXiangqiBlack;
            const int kind = frame % 7, cell = 2 * s, gx = (fx - (cx - 5 * cell / 2)) / cell, gy = (fy - (cy - 7 * cell / 2)) / cell;
            const bool inGlyph = fx >= cx - 5 * cell / 2 && fy >= cy - 7 * cell / 2 && gx < 5 && gy < 7;
            const bool letter = inGlyph && (kXiangqiGlyphs[kind] >> ((6 - gy) * 5 + (4 - gx)) & 1) != 0;
            const bool ring = d2 > (radius - 2 * s) * (radius - 2 * s) && d2 <= (radius - s) * (radius - s);
            rgb = letter || ring || d2 > (radius - s / 2) * (radius - s / 2) + radius ? ink : kXiangqiIvory;
            return true;
        }

        // A card picture's drawing (see kGameCardFace): false for the spots that keep the frame's
        // colour and for pictures that are no cards.
        bool CardPixel(const std::string& name, int scale, int fx, int fy, int w, int h, uint32_t& rgb)
        {
            const std::string stem = kGameSpriteFrameStem;
            const bool back = name == "Ui/SpritePlaceholder";
            if (!back && (name.compare(0, stem.size(), stem) != 0 || name.size() == stem.size() ||
                          name.find_first_not_of("0123456789", stem.size()) != std::string::npos))
                return false;
            const int u = scale + 1, cx = w / 2, cy = h / 2, dx = fx - cx, dy = fy - cy;
            if ((fx == 0 && fy == 0) || (fx == w - 1 && fy == 0) || (fx == 0 && fy == h - 1) || (dx == 0 && dy == 0))
                return false;
            if (fx < u || fy < u || fx >= w - u || fy >= h - u)
            {
                rgb = kGameCardEdge;
                return true;
            }
            if (back)
            {
                // The back of a card (a face-down card's value -1): a light frame around a red
                // field crossed by light diagonals.
                const bool frame = fx < 3 * u || fy < 3 * u || fx >= w - 3 * u || fy >= h - 3 * u;
                const bool lattice = (fx + fy) % (4 * u) < u || (fx - fy + 64 * u) % (4 * u) < u;
                rgb = frame || lattice ? kGameCardFace : kGameCardBack;
                return true;
            }
            const int number = std::stoi(name.substr(stem.size()));
            const int row = number / 4, suit = number % 4;
            const uint32_t ink = suit == 0 || suit == 2 ? kGameCardRed : kGameCardBlack;
            // The rank, in cells of u + 1 pixels from (2u, 2u); the 10 as two signs.
            const int cell = u + 1, gx0 = 2 * u, gy0 = 2 * u;
            const int gx = (fx - gx0) / cell, gy = (fy - gy0) / cell;
            if (fx >= gx0 && fy >= gy0)
            {
                if (row == 9 ? CardGlyphPixel(9, gx, gy) || CardGlyphPixel(10, gx - 4, gy) : CardGlyphPixel(row == 0 ? 0 : row < 9 ? row : row + 1, gx, gy))
                {
                    rgb = ink;
                    return true;
                }
            }
            // The suit's sign, r wide on each side of the middle, a little below it.
            const int r = w / 4, sx = dx, sy = dy - h / 10;
            const auto circle = [&](int ox, int oy, int radius) { return (sx - ox) * (sx - ox) + (sy - oy) * (sy - oy) <= radius * radius; };
            bool sign = false;
            if (suit == 0)  // diamonds
                sign = std::abs(sx) * 3 + std::abs(sy) * 2 <= r * 3;
            else if (suit == 2)  // hearts: two rounds and the point below
                sign = circle(-r / 2, -r / 3, r / 2 + 1) || circle(r / 2, -r / 3, r / 2 + 1) || (sy >= -r / 3 && std::abs(sx) <= r - (sy + r / 3));
            else if (suit == 3)  // spades: the heart upside down and a stem
                sign = circle(-r / 2, r / 3, r / 2 + 1) || circle(r / 2, r / 3, r / 2 + 1) || (sy <= r / 3 && std::abs(sx) <= r + (sy - r / 3)) ||
                       (std::abs(sx) <= u && sy > 0 && sy <= r + u);
            else  // clubs: three rounds and a stem
                sign = circle(0, -r / 2, r / 2 + 1) || circle(-r / 2, r / 5, r / 2 + 1) || circle(r / 2, r / 5, r / 2 + 1) ||
                       (std::abs(sx) <= u && sy > 0 && sy <= r + u);
            rgb = sign ? ink : kGameCardFace;
            return true;
        }

        int ElementIndex(int kind)
        {
            for (size_t i = 0; i < sizeof(kGameElementKinds) / sizeof(kGameElementKinds[0]); ++i)
                if (kGameElementKinds[i] == kind)
                    return static_cast<int>(i);
            return -1;
        }
    }

    bool GamePictureClearAround(const std::string& name)
    {
        return name == "FiveStone0" || name == "FiveStone1" || name == "Ui/ReadyMark" || name == "Ui/OwnerMark" || name == "Ui/TurnMarker" ||
               name == "Ui/BetHint" || name == "Xiangqi/Pieces" || name == "Xiangqi/MarkA" || name == "Xiangqi/MarkB" ||
               name == "Cloud0" || name == "Cloud1";
    }

    bool GameElementColour(int kind, int scale, uint32_t& rgb)
    {
        const int index = ElementIndex(kind);
        if (index < 0 || scale < 0 || scale > 1)
            return false;
        // Warm boards: red up and green down by index, blue by scale.
        const uint32_t red = 110 + 6 * static_cast<uint32_t>(index);
        const uint32_t green = 210 - 5 * static_cast<uint32_t>(index);
        const uint32_t blue = 40 + 100 * static_cast<uint32_t>(scale);
        rgb = red << 16 | green << 8 | blue;
        return true;
    }

    bool MakeGameElementPNG(int kind, int scale, std::string& bytes)
    {
        uint32_t board = 0;
        if (!GameElementColour(kind, scale, board))
        {
            ErrorString("No map element picture of kind " + std::to_string(kind) + " at scale index " + std::to_string(scale));
            return false;
        }
        const int u = scale + 1, width = kGameElementWidth[scale], height = kGameElementHeight[scale];
        const int boardHeight = kGameElementBoardHeight * u, post = kGameElementPostWidth * u;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                if (y < boardHeight)
                {
                    const bool outline = x < u || x >= width - u || y < u || y >= boardHeight - u;
                    PutTopDown(pixels, width, height, x, y, outline ? kGameElementOutline : board);
                }
                else if (x >= (width - post) / 2 && x < (width + post) / 2)
                    PutTopDown(pixels, width, height, x, y, kGameElementPostColour);
            }
        if (!EncodeRGBA(width, height, pixels, bytes))
        {
            ErrorString("The map element picture of kind " + std::to_string(kind) + " could not be encoded");
            return false;
        }
        return true;
    }

    void GamePicturePixel(int picture, int frame, int scale, int fx, int fy, uint32_t& rgb, uint8_t& alpha)
    {
        const std::vector<GamePicture>& pictures = GamePictures();
        rgb = GamePictureColour(picture, frame, scale);
        alpha = 255;
        if (picture < 0 || picture >= static_cast<int>(pictures.size()) || scale < 0 || scale > 1)
            return;
        const GamePicture& description = pictures[static_cast<size_t>(picture)];
        const int width = description.frameWidth[scale], frameHeight = description.frameHeight[scale];
        const int band = kGamePanelBand * (scale + 1);
        bool sides[4] = {};
        const bool piece = PanelPieceSides(description.name, frame, sides);
        const bool icon = ControlIconPixel(description.name, frame, fx, fy, width, frameHeight, rgb, alpha) ||
                          CardPixel(description.name, scale, fx, fy, width, frameHeight, rgb) ||
                          XiangqiPixel(description.name, frame, scale, fx, fy, width, frameHeight, rgb, alpha);
        if (!icon && fx == 0 && fy == 0)
            rgb = kGamePictureMarker;
        else if (!icon && piece && !(sides[0] && fy < band) && !(sides[1] && fx >= width - band) && !(sides[2] && fy >= frameHeight - band) &&
                 !(sides[3] && fx < band))
            rgb = kGamePanelFills[scale][frame >= 4 * kGamePanelStyles ? GamePanelTabEndStyle(frame) : frame / 4];
    }

    bool MakeGamePicturePNG(int picture, int scale, std::string& bytes)
    {
        const std::vector<GamePicture>& pictures = GamePictures();
        if (picture < 0 || picture >= static_cast<int>(pictures.size()) || scale < 0 || scale > 1)
        {
            ErrorString("No game picture " + std::to_string(picture) + " at scale index " + std::to_string(scale));
            return false;
        }
        const GamePicture& description = pictures[static_cast<size_t>(picture)];
        const int width = description.frameWidth[scale], frameHeight = description.frameHeight[scale];
        const int height = frameHeight * description.frames;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
        {
            const int frame = y / frameHeight, fy = y - frame * frameHeight;
            for (int x = 0; x < width; ++x)
            {
                uint32_t rgb = 0;
                uint8_t alpha = 255;
                GamePicturePixel(picture, frame, scale, x, fy, rgb, alpha);
                PutTopDown(pixels, width, height, x, y, rgb, alpha);
            }
        }
        if (!EncodeRGBA(width, height, pixels, bytes))
        {
            ErrorString("The game picture " + description.name + " could not be encoded");
            return false;
        }
        return true;
    }
}
