#pragma once

#include <string>
#include <vector>

#include "tidesim/byte_queue.h"

namespace tideload::sim {

// What the device tells about itself in its identity block.
struct IdentityConfig {
    std::string firmware = "V1.0.3";
    std::string serial = "ZK24A0137";
    std::string alt_serial = "ZK24A0999";  // used by the second-serial fault
    int class_digit = 0;                   // 1: blocks carry a 16-bit sum
    std::string language = "1,2,3,5";
    std::string kernel_bootloader = "1.02";
    std::string display_bootloader = "2.01";
    // What the block names once an upgrade has been programmed and the device
    // has restarted: the version the test package gives the default
    // language's application image, and the bootloader edition's images.
    std::string new_firmware = "V2.4.1";
    std::string new_kernel_bootloader = "B1.1.0";
    std::string new_display_bootloader = "B1.2.0";
    std::vector<std::string> device_data = {"MMSI=211000001", "Ship Name=TIDESIM",
                                            "Call Sign=DT0001"};
};

// How one identity block differs from the configured one (faults).
struct IdentityVariant {
    bool alt_serial = false;
    bool no_class = false;
    bool sentence_inside = false;
    bool other_reading = false;  // another class digit and language than configured
    bool upgraded = false;       // the new firmware and bootloader versions
};

// Empty when the configuration gives a well-formed block, else what is wrong
// (a text with a line end, "$" or "!" would end the host's block early).
std::string CheckIdentity(const IdentityConfig& config);

// Appends the whole block, every line ended by CR LF:
//   [STATIC DATA]
//   Firmware <firmware>
//   S/N:(<serial>)
//   [ClassA]=<digit>
//   [MKD]Language=<a,b,c,d>
//   KERNEL BOOTLOADER VERSION=<version>*
//   DISPLAY BOOTLOADER VERSION=<version>*
//   [END OF STATIC DATA]
//   <device data lines>
//   [DEVICE DATA END]
void AppendIdentityBlock(const IdentityConfig& config, const IdentityVariant& variant,
                         ByteQueue& out);

}  // namespace tideload::sim
