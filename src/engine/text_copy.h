#pragma once

#include <cstddef>
#include <cstring>

namespace tideload {

// Copies at most length characters of text (stopping at its terminator) and
// always terminates; the copy is cut to the destination's capacity.
inline void CopyText(char* destination, std::size_t capacity, const char* text,
                     std::size_t length = static_cast<std::size_t>(-1)) {
    if (capacity == 0) {
        return;
    }
    std::size_t count = 0;
    while (count + 1 < capacity && count < length && text[count] != '\0') {
        destination[count] = text[count];
        ++count;
    }
    destination[count] = '\0';
}

template <std::size_t N>
void CopyText(char (&destination)[N], const char* text,
              std::size_t length = static_cast<std::size_t>(-1)) {
    CopyText(destination, N, text, length);
}

// Ends the text at the first occurrence of the character, if any.
inline void CutAt(char* text, char character) {
    if (char* found = std::strchr(text, character)) {
        *found = '\0';
    }
}

}  // namespace tideload
