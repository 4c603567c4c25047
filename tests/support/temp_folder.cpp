#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <system_error>

#include "engine/image_builder.h"

namespace tideload::test {

TempFolder::TempFolder(std::string_view prefix) {
    // A random name that nobody holds yet; create_directory refuses one
    // that exists, so two tests never share a folder.
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = base / (std::string(prefix) + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
    ADD_FAILURE() << "no new folder below " << base;
}

TempFolder::~TempFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

void TempFolder::Write(const std::string& relative, std::string_view text) const {
    WriteBytes(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void TempFolder::WriteBytes(const std::string& relative,
                            const std::vector<std::uint8_t>& bytes) const {
    const auto file = path_ / relative;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    ASSERT_FALSE(error) << "mkdir " << file.parent_path() << ": " << error.message();
    std::string problem;
    ASSERT_TRUE(WriteWholeFile(file.string(), bytes, problem)) << problem;
}

}  // namespace tideload::test
