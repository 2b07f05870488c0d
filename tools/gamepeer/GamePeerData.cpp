/*
 * Builds the reply bodies of the game's data synchronisation and wraps them in rules that answer
 * each matching request with the same prepared frame. The catalogue is encoded once, when the
 * rules are made, so later changes to it do not reach the peer.
 */
#include "tools/gamepeer/GamePeerData.h"

namespace gamepeer
{
namespace
{
void Records(Body& body, const std::vector<DataCatalogue::ImageRecord>& records)
{
    // One count byte precedes the records, so an empty group is the single byte 0.
    body.Byte(static_cast<int>(records.size()));
    for (const DataCatalogue::ImageRecord& record : records)
        body.Short(record.id).Short(record.version);
}

Rule OnCommandSend(int8_t command, std::vector<uint8_t> body)
{
    Rule rule;
    rule.trigger = Rule::Trigger::kOnCommand;
    rule.command = command;
    rule.steps = {Step::Send(command, std::move(body))};
    return rule;
}
}

std::vector<uint8_t> CatalogueBody(const DataCatalogue& catalogue)
{
    Body body;
    Records(body, catalogue.first);
    for (int16_t version : catalogue.versions)
        body.Short(version);
    Records(body, catalogue.second);
    body.Int(catalogue.trailer);
    return body;
}

std::vector<uint8_t> EmptySetBody()
{
    return Body().Short(0);
}

std::vector<Rule> AnswerDataRequestsWith(const DataCatalogue& catalogue)
{
    std::vector<Rule> rules = {OnCommandSend(kCatalogueCommand, CatalogueBody(catalogue))};
    for (int8_t command : kSetCommands)
        rules.push_back(OnCommandSend(command, EmptySetBody()));
    return rules;
}
}
