#include "wizard/serial_port_rules.h"

#include <algorithm>
#include <cctype>

namespace tideload {

namespace {

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// `names` is the content of /sys/class/tty/console/active: names separated by blanks.
bool IsConsole(std::string_view name, std::string_view names) {
    std::size_t pos = 0;
    while (pos < names.size()) {
        const std::size_t start = names.find_first_not_of(" \t\n", pos);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(names.find_first_of(" \t\n", start), names.size());
        if (names.substr(start, end - start) == name) {
            return true;
        }
        pos = end;
    }
    return false;
}

}  // namespace

bool IsSerialPort(const TtyDevice& device, std::string_view console_names) {
    if (device.name.empty() || !device.has_parent || IsConsole(device.name, console_names)) {
        return false;
    }
    if (device.name.starts_with("ttyS")) {
        return device.uart_type > 0;
    }
    return true;
}

std::string FriendlyPortName(const TtyDevice& device) {
    const std::string& label = !device.model.empty()    ? device.model
                               : !device.vendor.empty() ? device.vendor
                                                        : device.usb_id;
    if (label.empty()) {
        return device.name;
    }
    return label + " (" + device.name + ")";
}

bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::size_t a_end =
                std::find_if_not(a.begin() + static_cast<std::ptrdiff_t>(i), a.end(), IsDigit) -
                a.begin();
            const std::size_t b_end =
                std::find_if_not(b.begin() + static_cast<std::ptrdiff_t>(j), b.end(), IsDigit) -
                b.begin();
            std::string_view a_run = a.substr(i, a_end - i);
            std::string_view b_run = b.substr(j, b_end - j);
            // Leading zeros do not change a number's value.
            a_run.remove_prefix(std::min(a_run.find_first_not_of('0'), a_run.size()));
            b_run.remove_prefix(std::min(b_run.find_first_not_of('0'), b_run.size()));
            if (a_run.size() != b_run.size()) {
                return a_run.size() < b_run.size();
            }
            if (a_run != b_run) {
                return a_run < b_run;
            }
            i = a_end;
            j = b_end;
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

void SortNatural(std::span<PortName> names) {
    std::stable_sort(names.begin(), names.end(), [](const PortName& x, const PortName& y) {
        return NaturalLess(x.View(), y.View());
    });
}

}  // namespace tideload
