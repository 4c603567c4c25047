#include "engine/firmware_package.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/firmware_catalogue.h"
#include "engine/image_format.h"
#include "engine/open_file.h"
#include "platform/utf8_path.h"

namespace tideload {

namespace {

// A name as the technician finds it in the folder: "Bin/App_700.SBIN".
std::string Shown(std::string_view name) {
    return ImagePath("", name);
}

// The kernel and the applications are numbered one after the other.
static_assert(kFirstApplicationNumber == kKernelImageNumber + 1);

enum class Presence { Present, Missing, Broken };

// Opens and checks one image; `reason` says what is wrong with one that is
// there but cannot serve.
Presence LookAtImage(const std::string& path, const std::string& shown, std::string& reason) {
    const UniqueFile file = OpenFile(path, "rb");
    if (!file.IsOpen()) {
        const int error = errno;
        reason = "no " + shown + " (" + std::strerror(error) + ")";
        return error == ENOENT ? Presence::Missing : Presence::Broken;
    }
    const ImageCheck check = CheckImage(file.get());
    if (check.readError != 0) {
        reason = shown + " cannot be read (" + std::strerror(check.readError) + ")";
        return Presence::Broken;
    }
    if (!check.valid) {
        reason = shown + " is not a valid image: " + check.status;
        return Presence::Broken;
    }
    return Presence::Present;
}

}  // namespace

PackageCheck CheckFirmwarePackage(std::string_view folder, std::uint8_t bootloaderEdition) {
    PackageCheck check;
    check.folder = folder;
    // The name without its trailing separator, which Linux and Windows read
    // differently after a file's name.
    std::filesystem::path named = PathFromUtf8(folder);
    if (!named.has_filename()) {
        named = named.parent_path();
    }
    std::error_code error;
    const std::filesystem::file_type kind = std::filesystem::status(named, error).type();
    if (kind == std::filesystem::file_type::not_found) {
        check.problem = "there is no such folder";
        return check;
    }
    if (error) {
        check.problem = "the folder cannot be read (" + error.message() + ")";
        return check;
    }
    if (kind != std::filesystem::file_type::directory) {
        check.problem = "it is not a folder";
        return check;
    }
    const UniqueFile catalogue = OpenFile(ImagePath(folder, kCatalogueName), "r");
    if (!catalogue.IsOpen()) {
        check.problem = "no " + Shown(kCatalogueName) + " (" + std::strerror(errno) + ")";
        return check;
    }
    // The kernel (700), then the applications the edition chooses from
    // (701 on); the firmware edition needs at least one of its four.
    const int lastApplication =
        bootloaderEdition == 0 ? kLastApplicationNumber : kFirstApplicationNumber;
    bool anyApplication = false;
    for (int number = kKernelImageNumber; number <= lastApplication; ++number) {
        PackageImage image;
        image.name = CatalogueImageName(number, bootloaderEdition);
        const std::string shown = Shown(image.name);
        std::string reason;
        const Presence presence = LookAtImage(ImagePath(folder, image.name), shown, reason);
        const bool required = number == kKernelImageNumber || bootloaderEdition != 0;
        if (presence == Presence::Broken || (presence == Presence::Missing && required)) {
            check.problem = reason;
            return check;
        }
        if (presence == Presence::Present) {
            char version[80] = {};
            if (!FindCatalogueRow(catalogue.get(), image.name.c_str(), version) ||
                version[0] == '\0') {
                check.problem = shown + " has no version in " + Shown(kCatalogueName);
                return check;
            }
            image.present = true;
            image.version = version;
            anyApplication = anyApplication || number != kKernelImageNumber;
        }
        check.images.push_back(std::move(image));
    }
    if (!anyApplication) {
        check.problem = "no application image (" +
                        Shown(CatalogueImageName(kFirstApplicationNumber, bootloaderEdition)) +
                        " to " +
                        Shown(CatalogueImageName(kLastApplicationNumber, bootloaderEdition)) + ")";
    }
    return check;
}

std::string PackageVersions(const PackageCheck& check, std::uint8_t bootloaderEdition) {
    if (!check.Usable() || check.images.empty()) {
        return {};
    }
    const std::string& kernel = check.images.front().version;
    if (bootloaderEdition != 0) {
        return "bootloaders " + kernel + ", " + check.images.back().version;
    }
    std::string applications;
    std::vector<std::string_view> seen;
    std::size_t present = 0;
    for (std::size_t i = 1; i < check.images.size(); ++i) {
        const PackageImage& image = check.images[i];
        if (!image.present) {
            continue;
        }
        ++present;
        if (std::find(seen.begin(), seen.end(), image.version) == seen.end()) {
            seen.push_back(image.version);
            applications += (applications.empty() ? "" : " / ") + image.version;
        }
    }
    std::string text = "firmware " + applications + ", kernel " + kernel;
    const std::size_t all = check.images.size() - 1;
    if (present < all) {
        text +=
            " (" + std::to_string(present) + " of " + std::to_string(all) + " application images)";
    }
    return text;
}

}  // namespace tideload
