// sbintool: builds, inspects and checks firmware images and writes catalogue rows.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "engine/image_builder.h"
#include "engine/image_format.h"
#include "engine/open_file.h"

namespace {

using namespace tideload;

int Fail(const std::string& message) {
    std::fprintf(stderr, "sbintool: %s\n", message.c_str());
    return 1;
}

int Refuse(const std::string& message) {
    return tools::RefuseUsage("sbintool", message);
}

int RunBuild(const std::string& input, std::size_t syntheticSize, std::uint32_t seed,
             int dataPerBlock, const std::string& output) {
    std::vector<std::uint8_t> firmware;
    std::string error;
    if (!input.empty()) {
        if (!ReadWholeFile(input, firmware, error)) {
            return Fail(error);
        }
    } else {
        firmware = SyntheticFirmware(syntheticSize, seed);
    }
    if (firmware.empty()) {
        // An image of the end block alone passes for a whole part but holds nothing.
        return Fail(input + ": no firmware bytes to build an image from");
    }
    const std::vector<std::uint8_t> image = BuildImage(firmware, dataPerBlock);
    if (!WriteWholeFile(output, image, error)) {
        return Fail(error);
    }
    std::printf("%s: %zu firmware bytes in %zu blocks\n", output.c_str(), firmware.size(),
                image.size() / kBlockSize);
    return 0;
}

bool OpenImage(const std::string& path, UniqueFile& file) {
    file = OpenFile(path, "rb");
    if (!file.IsOpen()) {
        std::perror(("sbintool: open " + path).c_str());
        return false;
    }
    return true;
}

void PrintBlocks(std::FILE* file, int count) {
    std::rewind(file);
    std::uint8_t block[kWideBlockSize];
    for (int number = 1; number <= count; ++number) {
        std::fill(block, block + sizeof block, std::uint8_t{0});
        if (std::fread(block, 1, kBlockSize, file) == 0) {
            return;
        }
        const int length = BlockDataLength(block);
        const std::uint8_t check = block[kBlockCheckOffset];
        PreprocessBlock(block);
        std::printf("block %d: length %d, check byte 0x%02X, 16-bit sum 0x%02X%02X\n", number,
                    length, check, block[kBlockCheckOffset + 1], block[kBlockCheckOffset]);
    }
}

int RunInfo(const std::string& path, bool listBlocks) {
    UniqueFile file;
    if (!OpenImage(path, file)) {
        return 1;
    }
    const ImageCheck check = CheckImage(file.get());
    std::printf("blocks: %d\n", check.blockCount);
    std::printf("byte sum: %08X\n", static_cast<unsigned>(check.byteSum));
    if (check.valid) {
        std::printf("16-bit form: available (%d-byte blocks)\n", kWideBlockSize);
    } else {
        std::printf("16-bit form: not available (%s)\n", check.status);
    }
    if (listBlocks) {
        PrintBlocks(file.get(), check.blockCount);
    }
    return check.valid ? 0 : 1;
}

int RunCheck(const std::string& path) {
    UniqueFile file;
    if (!OpenImage(path, file)) {
        return 1;
    }
    const ImageCheck check = CheckImage(file.get());
    if (!check.valid) {
        std::printf("%s: %s\n", path.c_str(), check.status);
        return 1;
    }
    std::printf("%s: OK, %d blocks, byte sum %08X\n", path.c_str(), check.blockCount,
                static_cast<unsigned>(check.byteSum));
    return 0;
}

int RunCatalogue(const std::vector<std::string>& entries, const std::string& output, bool append) {
    std::string rows;
    for (const std::string& entry : entries) {
        const auto equals = entry.find('=');
        if (equals == std::string::npos || equals == 0) {
            return Refuse("catalogue entry \"" + entry + "\": expected IMAGE=VERSION");
        }
        rows += CatalogueRow(CatalogueName(entry.substr(0, equals)), entry.substr(equals + 1));
    }
    UniqueFile file = OpenFile(output, append ? "ab" : "wb");
    if (!file.IsOpen()) {
        std::perror(("sbintool: open " + output).c_str());
        return 1;
    }
    if (std::fwrite(rows.data(), 1, rows.size(), file.get()) != rows.size() ||
        std::fclose(file.Release()) != 0) {
        std::perror(("sbintool: write " + output).c_str());
        return 1;
    }
    std::printf("%s: %zu rows\n", output.c_str(), entries.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Builds, inspects and checks firmware images (SBIN) and writes the firmware catalogue."};
    app.require_subcommand(1);
    app.footer(
        "Exit codes:\n"
        "  0  done (info, check: the image is valid)\n"
        "  1  a file could not be read or written, or the image is not valid\n"
        "  2  usage error");
    tools::PrepareCommandLine(app, "sbintool");

    std::string input;
    std::string output;
    std::size_t syntheticSize = 0;
    std::uint32_t seed = 1;
    int dataPerBlock = kBlockDataCapacity;
    auto* build = app.add_subcommand(
        "build", "Cut raw firmware bytes into image blocks and add the end block");
    auto* inputOption = build->add_option("input", input, "Raw firmware file");
    auto* syntheticOption = build->add_option(
        "--synthetic", syntheticSize, "Use this many generated firmware bytes instead of a file");
    inputOption->excludes(syntheticOption);
    build->add_option("--seed", seed, "Seed of the generated bytes")->needs(syntheticOption);
    build->add_option("--data-per-block", dataPerBlock, "Data bytes per block")
        ->check(CLI::Range(1, kBlockDataCapacity));
    build->add_option("-o,--output", output, "Image file to write")->required();

    std::string image;
    bool listBlocks = false;
    auto* info = app.add_subcommand(
        "info", "Show the block count, the byte sum and whether the 16-bit form can be made");
    info->add_option("image", image, "Image file")->required();
    info->add_flag("--blocks", listBlocks, "List every block");

    auto* check = app.add_subcommand("check", "Validate an image as the upgrade does");
    check->add_option("image", image, "Image file")->required();

    std::vector<std::string> entries;
    bool append = false;
    auto* catalogue = app.add_subcommand("catalogue", "Write one Firmware.csv row per image");
    catalogue
        ->add_option("entries", entries,
                     "IMAGE=VERSION, IMAGE as Bin\\App_702.SBIN, Bin/App_702.SBIN or App_702.SBIN")
        ->required();
    catalogue->add_option("-o,--output", output, "Catalogue file to write")->required();
    catalogue->add_flag("--append", append, "Add the rows to an existing catalogue");

    if (const std::optional<int> ended = tools::ParseCommandLine(app, argc, argv)) {
        return *ended;
    }

    if (build->parsed()) {
        if (input.empty() && syntheticOption->count() == 0) {
            return Refuse("build: give a firmware file or --synthetic SIZE");
        }
        if (syntheticOption->count() > 0 && syntheticSize == 0) {
            return Refuse("--synthetic 0: no firmware bytes to build an image from");
        }
        return RunBuild(input, syntheticSize, seed, dataPerBlock, output);
    }
    if (info->parsed()) {
        return RunInfo(image, listBlocks);
    }
    if (check->parsed()) {
        return RunCheck(image);
    }
    return RunCatalogue(entries, output, append);
}
