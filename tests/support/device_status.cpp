#include "support/device_status.h"

#include "support/sentence_text.h"

namespace tideload::test {

std::string DeviceDbg(int code, int value) {
    return Framed("PQXN,R,DBG," + std::to_string(code) + "," + std::to_string(value) + ",,,,,,");
}

}  // namespace tideload::test
