#include "engine/firmware_catalogue.h"

#include <cstdio>
#include <cstring>

#include "engine/open_file.h"
#include "engine/text_copy.h"

namespace tideload {

namespace {

constexpr char kCatalogueName[] = "Bin\\Firmware.csv";
// The catalogue is read in pieces of at most 99 characters.
constexpr int kCataloguePiece = 100;

struct LanguageRule {
    std::uint8_t digits[4];
    int application;
};

constexpr LanguageRule kLanguageRules[] = {
    {{1, 2, 3, 5}, 702},
    {{1, 2, 3, 6}, 703},
    {{1, 2, 3, 7}, 704},
};
constexpr int kDefaultApplication = 701;

UniqueFile OpenCatalogue(std::string_view programFolder) {
    UniqueFile file = OpenFile(ImagePath(programFolder, kCatalogueName), "r");
    if (!file.IsOpen()) {
        file = OpenFile(ImagePath("", kCatalogueName), "r");
    }
    return file;
}

bool IsLineEnd(char c) {
    return c == '\0' || c == '\n' || c == '\r';
}

}  // namespace

int ApplicationImageNumber(const std::uint8_t (&language)[4]) {
    for (const auto& rule : kLanguageRules) {
        if (std::memcmp(rule.digits, language, sizeof rule.digits) == 0) {
            return rule.application;
        }
    }
    return kDefaultApplication;
}

int ChooseImageFiles(DeviceRecord& record, std::uint8_t bootloaderEdition) {
    if (record.classA == -1) {
        record.kernelImage[0] = '\0';
        return -1;
    }
    if (bootloaderEdition == 0) {
        std::snprintf(record.applicationImage, sizeof record.applicationImage, "Bin\\App_%d.SBIN",
                      ApplicationImageNumber(record.language));
    } else {
        std::snprintf(record.applicationImage, sizeof record.applicationImage, "Bin\\App_%d_0.SBIN",
                      kDefaultApplication);
    }
    record.imagesChosen = 1;
    std::snprintf(record.kernelImage, sizeof record.kernelImage,
                  bootloaderEdition == 0 ? "Bin\\App_%d.SBIN" : "Bin\\App_%d_0.SBIN",
                  kKernelImageNumber);
    return kKernelImageNumber;
}

std::string ImagePath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path.reserve(folder.size() + name.size());
    for (char c : name) {
        path.push_back(c == '\\' ? '/' : c);
    }
    return path;
}

void CatalogueVersionField(const char* line, char (&version)[80]) {
    const char* field = std::strchr(line, ',');
    if (field == nullptr) {
        version[0] = '\0';
        return;
    }
    ++field;
    // Empty fields are skipped; the version is the first field with text.
    while (*field == ',') {
        ++field;
    }
    std::size_t length = 0;
    while (!IsLineEnd(field[length]) && field[length] != ',') {
        ++length;
    }
    CopyText(version, field, length);
}

bool LookupFirmwareVersion(char (&version)[80], const char* name, std::string_view programFolder) {
    UniqueFile catalogue = OpenCatalogue(programFolder);
    if (!catalogue.IsOpen()) {
        return false;
    }
    char piece[kCataloguePiece];
    while (std::fgets(piece, sizeof piece, catalogue.get()) != nullptr) {
        if (std::strstr(piece, name) != nullptr) {
            CatalogueVersionField(piece, version);
            return true;
        }
    }
    return true;
}

}  // namespace tideload
