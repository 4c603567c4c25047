// Any file as a firmware image: the image check, the 16-bit block form, and
// the engine's whole use of an image: preparation with its check, then the
// transfer of every block the device acknowledges, kernel and application.
//
// Input: the file's bytes. The same file serves as kernel and application
// image of a program folder made once per process.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "device_lines.h"
#include "engine/image_format.h"
#include "engine/upgrade_engine.h"
#include "quiet_host.h"

namespace {

using tideload::StageReadInfo;
using tideload::WizardState;
using tideload::fuzz::DeviceDbg;
using tideload::fuzz::Sentence;

// A program folder below the temporary folder, removed when the process ends.
class ProgramFolder {
  public:
    ProgramFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tideload-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
        std::filesystem::create_directories(path_ / "Bin");
        static constexpr char kCatalogue[] = "Bin\\App_700.SBIN,K-2.0\nBin\\App_703.SBIN,V2.4.1\n";
        Write("Bin/Firmware.csv", kCatalogue, sizeof kCatalogue - 1);
    }
    ~ProgramFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string Folder() const { return path_.string() + "/"; }

    void Write(const char* relative, const void* bytes, std::size_t size) const {
        std::FILE* file = std::fopen((path_ / relative).c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes, 1, size, file) != size ||
            std::fclose(file) != 0) {
            std::perror(relative);
            std::abort();
        }
    }

  private:
    std::filesystem::path path_;
};

const ProgramFolder& Folder() {
    static const ProgramFolder folder;
    return folder;
}

class EngineRun {
  public:
    EngineRun() {
        state.ProgramFolder = Folder().Folder();
        state.Stage = StageReadInfo;
        state.DeviceIdentified = 1;
    }

    void Feed(const std::string& line) {
        engine.ConsumeBootloaderVersion(line.c_str());
        if (!engine.ConsumeDeviceLine(line.c_str())) {
            engine.ConsumeSentence(line.c_str());
        }
    }

    void AcceptDevice() {
        for (int reading = 0; reading < 2; ++reading) {
            for (const char* line :
                 {"[STATIC DATA]\r\n", "Firmware V1.0\r\n", "S/N:(AB123)\r\n", "[ClassA]=1\r\n",
                  "[MKD]Language=1,2,3,6\r\n", "[DEVICE DATA END]\r\n"}) {
                Feed(line);
            }
        }
    }

    // The device acknowledges every block until none comes or the count
    // passes what the file could hold.
    void AcknowledgeBlocks(int limit) {
        int before = host.sendCount;
        Feed(DeviceDbg(104, 0));
        for (int block = 1; block <= limit && host.sendCount != before; ++block) {
            before = host.sendCount;
            Feed(DeviceDbg(104, block));
        }
    }

    // One part: the device's programming answers after its blocks.
    void TransferPart(int limit) {
        AcknowledgeBlocks(limit);
        Feed(DeviceDbg(104, -8889));
        Feed(DeviceDbg(104, -8888));
    }

    WizardState state;
    tideload::fuzz::QuietHost host{state};
    tideload::UpgradeEngine engine{state, host};
};

void CheckFromMemory(const std::uint8_t* data, std::size_t size) {
    // fmemopen refuses an empty buffer; a file of its own would be empty too.
    std::vector<std::uint8_t> copy(data, data + size);
    copy.push_back(0);
    std::FILE* file = fmemopen(copy.data(), size == 0 ? 1 : size, "rb");
    if (file == nullptr) {
        return;
    }
    tideload::CheckImage(file);
    std::fclose(file);
}

void PreprocessEveryBlock(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += tideload::kBlockSize) {
        std::uint8_t block[tideload::kWideBlockSize] = {};
        std::memcpy(block, data + at, std::min<std::size_t>(tideload::kBlockSize, size - at));
        tideload::PreprocessBlock(block);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckFromMemory(data, size);
    PreprocessEveryBlock(data, size);

    Folder().Write("Bin/App_700.SBIN", data, size);
    Folder().Write("Bin/App_703.SBIN", data, size);
    EngineRun run;
    run.AcceptDevice();
    run.Feed(Sentence("GPTXT,01,01,02,any line"));
    if (run.state.ContinueAnswer != 99) {
        return 0;
    }
    run.state.ContinueAnswer = 1;
    run.engine.ConsumeDeviceLine(nullptr);
    const int limit = static_cast<int>(size / tideload::kBlockSize) + 3;
    run.TransferPart(limit);
    run.Feed(DeviceDbg(107, 2));
    run.Feed(Sentence("GPTXT,01,01,02,next line"));
    run.Feed(Sentence("GPTXT,01,01,02,one more"));
    run.TransferPart(limit);
    return 0;
}
