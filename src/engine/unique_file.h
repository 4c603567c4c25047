#pragma once

#include <cstdio>
#include <utility>

namespace tideload {

// Owns one stdio stream; move-only so that a stream is closed exactly once.
class UniqueFile {
  public:
    UniqueFile() = default;
    explicit UniqueFile(std::FILE* file) : file_(file) {}
    ~UniqueFile() { Close(); }
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;
    UniqueFile(UniqueFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
    UniqueFile& operator=(UniqueFile&& other) noexcept {
        if (this != &other) {
            Close();
            file_ = std::exchange(other.file_, nullptr);
        }
        return *this;
    }

    std::FILE* get() const { return file_; }
    bool IsOpen() const { return file_ != nullptr; }
    // Gives the stream up, for a caller that closes it and checks the result.
    std::FILE* Release() { return std::exchange(file_, nullptr); }
    void Close() {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace tideload
