/*
 * Validates an identity configuration and writes the device's identity block into a ByteQueue as
 * CR LF lines. CheckIdentity puts every text through CheckText with a length limit, then checks
 * the serials, class digit, language and device data lines, and returns only the first problem it
 * finds. AppendIdentityBlock checks nothing itself, so it relies on CheckIdentity having passed.
 * It reads the configuration and bends it per IdentityVariant: the other serial, the upgraded
 * versions, no class line, an NMEA sentence inside the block, or another class digit and language.
 */
#include "tidesim/identity.h"

#include <string_view>
#include <utility>

#include "tidesim/sentence_text.h"

namespace tideload::sim {
namespace {

// The host keeps lines of at most 82 characters; the values leave room for
// their keys ("DISPLAY BOOTLOADER VERSION=" is the longest, 27 characters).
constexpr std::size_t kMaxValueLength = 60;
// Versions follow the longest key and a "*" comes after them, so their limit is lower: 27 + 50 + 1
// + CR LF = 80 characters, within the host's 82.
constexpr std::size_t kMaxVersionLength = 50;

// Returns an empty string when the text passes, else a message that starts with what. Length is
// tested first, so an overlong text that also holds a CR reports only its length.
std::string CheckText(std::string_view what, std::string_view text,
                      std::size_t max_length = kMaxValueLength) {
    if (text.size() > max_length) {
        return std::string(what) + ": longer than " + std::to_string(max_length) + " characters";
    }
    for (const char c : text) {
        // A CR or LF would split the value over two lines of the block.
        if (c == '\r' || c == '\n' || c == '$' || c == '!') {
            return std::string(what) + ": must not hold CR, LF, \"$\" or \"!\" (\"" +
                   std::string(text) + "\")";
        }
    }
    return {};
}

// True only for exactly seven characters with digits at even positions and commas at odd ones.
// "1,2,3,5" passes. "1,2,3" fails on size. "12,3,45" fails at position 1, because '2' is a digit
// where a comma must be.
bool IsLanguage(std::string_view text) {
    if (text.size() != 7) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // The first test ties digit to even position. The second requires the odd characters to be
        // commas in particular, not just any non-digit.
        if ((i % 2 == 0) != digit || (i % 2 == 1 && text[i] != ',')) {
            return false;
        }
    }
    return true;
}

// The second and third parts default to empty views, so a line can be given in one, two or three
// pieces.
void AppendLine(ByteQueue& out, std::string_view first, std::string_view second = {},
                std::string_view third = {}) {
    out.Append(first);
    out.Append(second);
    out.Append(third);
    out.Append("\r\n");
}

}  // namespace

std::string CheckIdentity(const IdentityConfig& config) {
    struct Text {
        std::string_view what;
        const std::string* text;
        std::size_t max_length;
    };
    // Pointers into config let one loop check all eight texts, each with its own limit.
    const Text texts[] = {
        {"firmware", &config.firmware, kMaxValueLength},
        {"serial number", &config.serial, kMaxValueLength},
        {"alternative serial number", &config.alt_serial, kMaxValueLength},
        {"kernel bootloader version", &config.kernel_bootloader, kMaxVersionLength},
        {"display bootloader version", &config.display_bootloader, kMaxVersionLength},
        {"new firmware", &config.new_firmware, kMaxValueLength},
        {"new kernel bootloader version", &config.new_kernel_bootloader, kMaxVersionLength},
        {"new display bootloader version", &config.new_display_bootloader, kMaxVersionLength},
    };
    for (const Text& text : texts) {
        if (std::string error = CheckText(text.what, *text.text, text.max_length); !error.empty()) {
            return error;
        }
    }
    // A ")" would close the S/N:( line early. Both serials are checked because a variant may show
    // either one.
    if (config.serial.find(')') != std::string::npos ||
        config.alt_serial.find(')') != std::string::npos) {
        return "serial number: must not hold \")\"";
    }
    // The digit is written as the single character '0' + digit, which is a digit character only
    // for 0 to 9.
    if (config.class_digit < 0 || config.class_digit > 9) {
        return "class digit: must be 0 to 9, got " + std::to_string(config.class_digit);
    }
    if (!IsLanguage(config.language)) {
        return "language: four digits separated by commas (as 1,2,3,5), got \"" + config.language +
               "\"";
    }
    for (const std::string& line : config.device_data) {
        if (std::string error = CheckText("device data line", line); !error.empty()) {
            return error;
        }
        // Device data lines are written verbatim after the static section, so a marker inside one
        // would look like the end of the block.
        if (line.find("[DEVICE DATA END]") != std::string::npos ||
            line.find("[STATIC DATA]") != std::string::npos) {
            return "device data line: must not hold a block marker (\"" + line + "\")";
        }
    }
    return {};
}

void AppendIdentityBlock(const IdentityConfig& config, const IdentityVariant& variant,
                         ByteQueue& out) {
    AppendLine(out, "[STATIC DATA]");
    AppendLine(out, "Firmware ", variant.upgraded ? config.new_firmware : config.firmware);
    AppendLine(out, "S/N:(", variant.alt_serial ? config.alt_serial : config.serial, ")");
    // The $GPTXT sentence goes between the serial and class lines. CloseSentence finishes it in
    // the 48-byte buffer, and only the length it returns is appended.
    if (variant.sentence_inside) {
        char sentence[48];
        const std::size_t length =
            CloseSentence("$GPTXT,01,01,02,STATIC DATA FOLLOWS", sentence, sizeof sentence);
        out.Append(std::string_view(sentence, length));
    }
    if (!variant.no_class) {
        // Digit 1 becomes 0 and any other digit becomes 1, so the reading always differs from the
        // configuration. For example, 0 gives 1, 1 gives 0 and 5 gives 1.
        const int class_digit =
            variant.other_reading ? (config.class_digit == 1 ? 0 : 1) : config.class_digit;
        const char digit[] = {static_cast<char>('0' + class_digit), '\0'};
        AppendLine(out, "[ClassA]=", digit);
    }
    if (variant.other_reading) {
        // Likewise "1,2,3,7" becomes "1,2,3,4", and any other language becomes "1,2,3,7".
        AppendLine(out, "[MKD]Language=", config.language == "1,2,3,7" ? "1,2,3,4" : "1,2,3,7");
    } else {
        AppendLine(out, "[MKD]Language=", config.language);
    }
    AppendLine(out, "KERNEL BOOTLOADER VERSION=",
               variant.upgraded ? config.new_kernel_bootloader : config.kernel_bootloader, "*");
    AppendLine(out, "DISPLAY BOOTLOADER VERSION=",
               variant.upgraded ? config.new_display_bootloader : config.display_bootloader, "*");
    AppendLine(out, "[END OF STATIC DATA]");
    // The device data lines are written whatever the variant.
    for (const std::string& line : config.device_data) {
        AppendLine(out, line);
    }
    AppendLine(out, "[DEVICE DATA END]");
}

}  // namespace tideload::sim
