#include "tools/gamepeer/GamePeerShop.h"

#include "tools/gamepeer/GamePeerFishing.h"
#include "tools/gamepeer/GamePeerMap.h"
#include "tools/gamepeer/GamePeerPlay.h"

namespace gamepeer
{
namespace
{
// One figure template as the game reads it (as TemplateSetBody writes them), with its variant
// (byte C): id, the value pair, kind -1, name, byte B, layer, byte D, byte C, picture, then per
// figure frame the icon and its two offsets.
struct LookTemplate
{
    int16_t id;
    const char* name;
    int8_t layer;
    int16_t frameId;
    int8_t offsetX, offsetY;
    int8_t variant;
};

std::vector<uint8_t> LookTemplateSetBody(const std::vector<LookTemplate>& templates)
{
    constexpr int kFigureFrames = 15;
    Body body;
    body.Short(static_cast<int>(templates.size()));
    for (const LookTemplate& figure : templates)
    {
        body.Short(figure.id).Int(0).Short(0).Short(-1).String(figure.name).Byte(0).Byte(figure.layer).Byte(0).Byte(figure.variant).Short(0);
        for (int i = 0; i < kFigureFrames; ++i)
            body.Short(figure.frameId).Byte(figure.offsetX).Byte(figure.offsetY);
    }
    return body;
}

// The first text of a body (16-bit count, then the bytes); empty when it does not fit.
std::string FirstText(const std::vector<uint8_t>& body)
{
    if (body.size() < 2)
        return {};
    const size_t length = static_cast<size_t>(body[0]) << 8 | body[1];
    if (length > body.size() - 2)
        return {};
    return std::string(body.begin() + 2, body.begin() + 2 + static_cast<long>(length));
}

Rule* FindRule(std::vector<Rule>& rules, int8_t command)
{
    for (Rule& rule : rules)
        if (rule.trigger == Rule::Trigger::kOnCommand && rule.command == command && !rule.matchBody)
            return &rule;
    return nullptr;
}
}

std::vector<Frame> TraderPurchaseAnswer(const std::vector<uint8_t>& body)
{
    if (body.size() < 6)
        return {};
    // 59 carries the ring's entries too (a greeting is code 100): only the trader's two frames
    // are purchases.
    const int16_t code = static_cast<int16_t>(body[4] << 8 | body[5]);
    if (code != kPlayLargeFrameCode && code != kPlaySmallFrameCode)
        return {};
    const int32_t price = code == kPlayLargeFrameCode ? kPlayLargeFramePrice : kPlaySmallFramePrice;
    return {{-33, Body().Int(-price).Byte(1)}, {-9, Body().String(kPlayBoughtText)}};
}

void AddShopRules(std::vector<Rule>& rules)
{
    // The login: the refused name gets -10, every other the scenario's own answer.
    if (Rule* login = FindRule(rules, -2))
    {
        std::vector<Frame> accepted;
        for (const Step& step : login->steps)
            if (step.kind == Step::Kind::kFrames)
                accepted.insert(accepted.end(), step.frames.begin(), step.frames.end());
        login->steps.clear();
        login->answer = [accepted](const Frame& request)
        {
            if (FirstText(request.body) == kPlayRefusedName)
                return std::vector<Frame>{{-10, Body().String(kPlayRefusedText).Byte(1)}};
            return accepted;
        };
    }
    // The look's second variant: its frames cut the other way round, its templates first.
    if (Rule* frames = FindRule(rules, -15))
        frames->steps = {Step::Send(-15, FrameSetBody({{1, kPlayImageId, 0, 0, 16, 24},
                                                       {2, kPlayImageId, 16, 0, 16, 12},
                                                       {kPlayBody2Frame, kPlayImageId, 16, 0, 16, 24},
                                                       {kPlayHair2Frame, kPlayImageId, 0, 0, 16, 12},
                                                       // The rod in the body's colour: no other worn
                                                       // item shows the hair's.
                                                       {kPlayRodFrame, kPlayImageId, 12, 12, 2, 12},
                                                       {kPlayFishFrame, kPlayImageId, 0, 0, 12, 8}}))};
    // The rod's tip stands 20 units above the feet: the shortest fishing line (six segments of
    // 10 pixels) reaches the water below it at display scale 2; from 30 units up it cannot, and
    // the line never comes to rest.
    if (Rule* templates = FindRule(rules, -16))
        templates->steps = {Step::Send(-16, LookTemplateSetBody({{kPlayBody2Template, "Red body", 50, kPlayBody2Frame, -8, -24, 2},
                                                                 {kPlayHair2Template, "Blue hair", 20, kPlayHair2Frame, -8, -30, 2},
                                                                 {kPlayShoes2Template, "Red shoes", 10, kPlayBody2Frame, -8, -4, 2},
                                                                 {kPlayBodyTemplate, "Body", 50, 1, -8, -24, 0},
                                                                 {kPlayHairTemplate, "Hair", 20, 2, -8, -30, 0},
                                                                 {kPlayShoesTemplate, "Shoes", 10, 1, -8, -4, 0},
                                                                 {kPlayRodTemplate, "Rod", kFishingRodLayer, kPlayRodFrame, 8, -20, 0},
                                                                 {kPlayFishTemplate, "Fish", kPlayFishLayer, kPlayFishFrame, -6, -8, 0}}))};
    // The trader's frames.
    Rule purchase;
    purchase.command = 59;
    purchase.answer = [](const Frame& request) { return TraderPurchaseAnswer(request.body); };
    rules.push_back(purchase);
}
}
