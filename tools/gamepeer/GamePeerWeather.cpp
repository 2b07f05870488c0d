/*
 * Turns a weather kind into two separate rules built on one body function: the start carries the
 * given kind, the end carries -1 whatever kind was running.
 */
#include "tools/gamepeer/GamePeerWeather.h"

namespace gamepeer
{
std::vector<uint8_t> EffectBody(int8_t kind)
{
    return Body().Byte(kind);
}

std::vector<Rule> WeatherRules(int8_t kind)
{
    Rule start;
    start.trigger = Rule::Trigger::kOnCommand;
    start.command = kLoginAcceptedCommand;
    start.steps = {Step::Send(kEffectCommand, EffectBody(kind))};
    Rule end;
    end.trigger = Rule::Trigger::kOnCommand;
    end.command = kWeatherEndRequest;
    end.steps = {Step::Send(kEffectCommand, EffectBody(-1))};
    return {start, end};
}
}
