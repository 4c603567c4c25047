#pragma once

// Why the sentence layer refused a line. The layer answers a plain refusal;
// the tool repeats the layer's checks on a copy of the line to name the one
// that failed.

#include <array>
#include <span>
#include <string_view>

#include "sentence/fragments.h"

namespace tideload::nmeadump {

// Room for the text of a reason, which is composed in place.
using ReasonRoom = std::array<char, 96>;

// What snprintf left in room, given what it returned (cut to fit).
std::string_view Printed(std::span<const char> room, int written);

// line: NUL-terminated, ending with CR LF, at most 82 characters, beginning
// with "$" or "!". The text is in room or static.
std::string_view RefusalReason(const char* line, ReasonRoom& room);

// Why the layer could not unpack the payload of an assembled message: its
// checks repeated on the message. The text is in room or static.
std::string_view PayloadRefusalReason(const FragmentRecord& assembled, ReasonRoom& room);

}  // namespace tideload::nmeadump
