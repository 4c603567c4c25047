#pragma once

// Cuts a stream of bytes that arrives in reads of any size into lines. What
// is kept between reads is one fixed buffer: a line longer than the bound is
// cut there, and a line that ends within one read is handed on without a
// copy.

#include <array>
#include <cstddef>
#include <string_view>

namespace tideload::nmeadump {

// Where the lines go.
class LineReceiver {
  public:
    virtual ~LineReceiver() = default;
    // text: the line without LF and without the CR before it. cut: the line
    // had no line end within LineSplitter::kMaxLine bytes; text is its first
    // kMaxLine bytes and the rest up to the next line end is dropped.
    virtual void Line(std::string_view text, bool cut) = 0;
};

class LineSplitter {
  public:
    // Far above the 82 characters of a sentence (and the 98 that real
    // receivers send), so only a stream that is not NMEA at all is cut.
    static constexpr std::size_t kMaxLine = 1024;

    explicit LineSplitter(LineReceiver& receiver) : receiver_(receiver) {}

    // Takes the bytes of one read; every line they complete goes to the
    // receiver. NUL and lone CR characters are part of a line.
    void Feed(std::string_view bytes);
    // The stream ended (a closed connection, the end of a datagram): a line
    // still open is complete.
    void Finish();

  private:
    // Appends piece to the open line; false after the bound was passed, when
    // the line has gone to the receiver as cut.
    bool Keep(std::string_view piece);
    void Deliver(std::string_view text);

    LineReceiver& receiver_;
    // One more than the bound, for the CR of a line of kMaxLine characters.
    std::array<char, kMaxLine + 1> open_{};
    std::size_t used_ = 0;
    // A line was cut: its rest is dropped up to the next LF.
    bool dropping_ = false;
};

}  // namespace tideload::nmeadump
