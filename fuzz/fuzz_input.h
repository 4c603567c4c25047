#pragma once

// Helpers shared by the fuzz targets: splitting an input into lines, each in
// an allocation of its own size so that AddressSanitizer sees any read past
// its terminator.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace tideload::fuzz {

// A NUL-terminated copy of text in a buffer of exactly text.size() + 1 bytes.
class ExactText {
  public:
    explicit ExactText(std::string_view text) : text_(new char[text.size() + 1]) {
        std::memcpy(text_.get(), text.data(), text.size());
        text_[text.size()] = '\0';
    }
    const char* get() const { return text_.get(); }
    char* data() { return text_.get(); }

  private:
    std::unique_ptr<char[]> text_;
};

// Calls each(line) for every line of data; a line keeps its '\n', the last
// one may lack it.
template <class Each>
void ForEachLine(const std::uint8_t* data, std::size_t size, Each each) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
        each(rest.substr(0, length));
        rest.remove_prefix(length);
    }
}

}  // namespace tideload::fuzz
