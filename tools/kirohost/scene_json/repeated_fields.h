// The JSON parse of a scene file that also finds a field given twice in one object, which the parser alone
// takes without a word, the later value winning.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kirohost {

// Parses text into document as nlohmann::json::parse does, throwing its exceptions for a text that is no JSON.
// Returns the JSON pointer of the first field, in reading order, whose key its object holds already
// ("/nodes/0/name"); nullopt when every key is given once.
std::optional<std::string> ParseFindingRepeatedFields(const std::string &text, nlohmann::json &document);

}  // namespace kirohost
