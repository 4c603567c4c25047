#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tideload::test {

// A fresh folder below the system's temporary folder, removed with its
// contents. A folder that cannot be made is a test failure.
class TempFolder {
  public:
    // The folder's name starts with `prefix`, so a folder left behind by a
    // crash names the suite that made it.
    explicit TempFolder(std::string_view prefix = "tideload-test-");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder with a trailing separator, as ProgramFolder holds it.
    std::string Folder() const { return path_.string() + "/"; }

    // Writes a file below the folder, making the folders on its way.
    void Write(const std::string& relative, std::string_view text) const;
    void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;

  private:
    std::filesystem::path path_;
};

}  // namespace tideload::test
