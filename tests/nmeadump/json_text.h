#pragma once

// What a writer call gives, as text and parsed back for the checks.

#include <string>

#include <nlohmann/json.hpp>

#include "json/json_writer.h"

namespace tideload::nmeadump {

using Json = nlohmann::ordered_json;

template <class Write>
std::string Written(Write write) {
    JsonWriter out;
    write(out);
    return std::string(out.Text());
}

template <class Write>
Json Parsed(Write write) {
    return Json::parse(Written(write));
}

}  // namespace tideload::nmeadump
