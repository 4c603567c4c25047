#pragma once

// A streaming JSON writer: values go straight into one output buffer, with
// no document built in between, and the buffer goes to the output in large
// blocks. It writes the form the tool's output has always had: compact,
// members in the order written, texts as UTF-8 with each ill-formed sequence
// replaced by U+FFFD.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace tideload {

class JsonWriter {
  public:
    // sink: where complete lines go once the buffer holds enough of them;
    // nullptr keeps everything in the buffer (Text()).
    explicit JsonWriter(std::FILE* sink = nullptr);

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

    // The name of the next member of the open object: one of the tool's own
    // identifiers, written as it stands.
    void Key(std::string_view name);

    void String(std::string_view text);
    void Int(std::int64_t value);
    // An exact decimal: scaled divided by ten to the power places (1 to 18),
    // written with all of its places: Decimal(1700000000123, 3) is
    // "1700000000.123".
    void Decimal(std::int64_t scaled, int places);
    void Bool(bool value);
    void Null();
    // The float in the fewest digits that read back as the same float;
    // always with a fraction or an exponent ("181.0", "0.1", "1e-07");
    // null when not finite.
    void Float(float value);
    // The bytes as one text of upper-case hexadecimal digits, two per byte.
    void Hex(const unsigned char* bytes, std::size_t count);

    // Ends a top-level value with a line end; hands the buffer to the sink
    // once it holds enough.
    void EndLine();

    // Writes what the buffer holds to the sink; false when any write to it
    // has failed.
    bool Flush();

    // What is written and not yet handed to the sink.
    std::string_view Text() const { return {buffer_.data(), used_}; }
    // Forgets what Text() holds, for a caller without a sink that has taken
    // it; the room stays for the next lines.
    void Clear() { used_ = 0; }

  private:
    // The comma before a value or key that is not the first of its container.
    void Separate();
    void Open(char bracket);
    void Close(char bracket);
    // Room for count bytes at the end of the buffer, which grows when a line
    // needs more; the caller adds what it wrote there to used_.
    char* Room(std::size_t count) {
        if (buffer_.size() - used_ < count) {
            Grow(count);
        }
        return buffer_.data() + used_;
    }
    void Grow(std::size_t count);
    void Put(char character) {
        *Room(1) = character;
        ++used_;
    }
    void Append(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    void EscapedRun(std::string_view text);

    static constexpr std::size_t kMaxDepth = 16;

    std::FILE* sink_;
    bool sinkFailed_ = false;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    // Per open container: whether it has a member yet.
    std::array<bool, kMaxDepth> hasMembers_{};
    std::size_t depth_ = 0;
    bool afterKey_ = false;
};

}  // namespace tideload
