#pragma once

// The "tags" object of a line that begins with a tag block: only the tags
// the block gave (docs/nmeadump/tags.schema.json describes it).

#include "json/json_writer.h"
#include "sentence/tag_block.h"

namespace tideload::nmeadump {

void WriteTags(JsonWriter& out, const TagBlock& tags);

}  // namespace tideload::nmeadump
