#include "engine/firmware_catalogue.h"

#include <cstdio>
#include <cstring>

#include "engine/open_file.h"
#include "engine/text_copy.h"

namespace tideload {

namespace {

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
    const int application =
        bootloaderEdition == 0 ? ApplicationImageNumber(record.language) : kDefaultApplication;
    CopyText(record.applicationImage, CatalogueImageName(application, bootloaderEdition).c_str());
    record.imagesChosen = 1;
    CopyText(record.kernelImage, CatalogueImageName(kKernelImageNumber, bootloaderEdition).c_str());
    return kKernelImageNumber;
}

std::string CatalogueImageName(int number, std::uint8_t bootloaderEdition) {
    char name[32];
    std::snprintf(name, sizeof name,
                  bootloaderEdition == 0 ? "Bin\\App_%d.SBIN" : "Bin\\App_%d_0.SBIN", number);
    return name;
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
    FindCatalogueRow(catalogue.get(), name, version);
    return true;
}

bool FindCatalogueRow(std::FILE* catalogue, const char* name, char (&version)[80]) {
    std::rewind(catalogue);
    char piece[kCataloguePiece];
    while (std::fgets(piece, sizeof piece, catalogue) != nullptr) {
        if (std::strstr(piece, name) != nullptr) {
            CatalogueVersionField(piece, version);
            return true;
        }
    }
    return false;
}

}  // namespace tideload
