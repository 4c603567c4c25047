#include "wizard/firmware_folder.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/utf8_path.h"

namespace tideload {

namespace {

// Room for the folder on the start page's first line, in bytes.
constexpr std::size_t kShownFolderLimit = 60;
constexpr std::string_view kGap = "...";

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

FirmwareFolderChoice ChooseFirmwareFolder(std::string_view named, std::string_view remembered,
                                          std::string_view program,
                                          std::uint8_t bootloaderEdition) {
    if (!named.empty()) {
        return {std::string(named), FolderSource::Named,
                CheckFirmwarePackage(named, bootloaderEdition)};
    }
    struct Candidate {
        std::string_view folder;
        FolderSource source;
    };
    const Candidate candidates[] = {{remembered, FolderSource::Remembered},
                                    {program, FolderSource::Program}};
    std::optional<FirmwareFolderChoice> first;
    for (const Candidate& candidate : candidates) {
        if (candidate.folder.empty()) {
            continue;
        }
        FirmwareFolderChoice choice{std::string(candidate.folder), candidate.source,
                                    CheckFirmwarePackage(candidate.folder, bootloaderEdition)};
        if (choice.check.Usable()) {
            return choice;
        }
        if (!first) {
            first = std::move(choice);
        }
    }
    if (first) {
        return *first;
    }
    return {std::string(), FolderSource::Program, CheckFirmwarePackage("", bootloaderEdition)};
}

std::string PackageFolderOf(std::string_view named) {
    if (named.empty()) {
        return {};
    }
    const std::filesystem::path given = PathFromUtf8(named);
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(given, error);
    if (error) {
        path = given;
    }
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    // The Bin folder itself was named: the package is its parent.
    if (std::filesystem::exists(path / "Firmware.csv", error) &&
        !std::filesystem::exists(path / "Bin", error)) {
        path = path.parent_path();
    }
    std::string folder = Utf8FromPath(path);
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    if (!folder.ends_with(separator) && !folder.ends_with('/')) {
        folder += separator;
    }
    return folder;
}

std::string ShortenedFolder(std::string_view folder, std::size_t limit) {
    if (folder.size() <= limit) {
        return std::string(folder);
    }
    if (limit <= kGap.size()) {
        return std::string(kGap.substr(0, limit));
    }
    // The end names the package; the start says where it lies.
    const std::size_t room = limit - kGap.size();
    std::size_t headEnd = room / 3;
    std::size_t tailStart = folder.size() - (room - headEnd);
    while (headEnd > 0 && IsContinuationByte(folder[headEnd])) {
        --headEnd;
    }
    while (tailStart < folder.size() && IsContinuationByte(folder[tailStart])) {
        ++tailStart;
    }
    return std::string(folder.substr(0, headEnd)) + std::string(kGap) +
           std::string(folder.substr(tailStart));
}

std::string FirmwareFolderText(const FirmwareFolderChoice& choice, std::uint8_t bootloaderEdition) {
    std::string text =
        "Firmware folder: " + ShortenedFolder(choice.folder, kShownFolderLimit) + "\n";
    const PackageCheck& check = choice.check;
    if (check.Usable()) {
        return text + "Found " + PackageVersions(check, bootloaderEdition) + ".";
    }
    std::string problem = check.problem;
    if (!problem.empty() && problem.front() >= 'a' && problem.front() <= 'z') {
        problem.front() = static_cast<char>(problem.front() - 'a' + 'A');
    }
    text += problem + ".";
    // Nothing of a package there: most likely the wrong folder.
    if (check.images.empty()) {
        text += " Choose the folder that holds Bin.";
    }
    return text;
}

}  // namespace tideload
