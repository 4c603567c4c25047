#include "wizard/udev_port_discovery.h"

#include <libudev.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "wizard/serial_port_rules.h"

namespace tideload {

namespace {

struct DeviceDeleter {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
struct EnumerateDeleter {
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
};
using DevicePtr = std::unique_ptr<udev_device, DeviceDeleter>;
using EnumeratePtr = std::unique_ptr<udev_enumerate, EnumerateDeleter>;

std::string Text(const char* value) {
    return value != nullptr ? std::string(value) : std::string();
}

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FirstOf(udev_device* device, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        std::string value = Text(udev_device_get_property_value(device, key));
        if (!value.empty()) {
            return value;
        }
    }
    return {};
}

TtyDevice Describe(udev_device* device) {
    TtyDevice tty;
    tty.name = Text(udev_device_get_sysname(device));
    udev_device* parent = udev_device_get_parent(device);
    tty.has_parent = parent != nullptr;
    if (tty.name.starts_with("ttyS")) {
        const std::string type = Text(udev_device_get_sysattr_value(device, "type"));
        tty.uart_type = type.empty() ? -1 : std::atoi(type.c_str());
    }
    tty.model = FirstOf(device, {"ID_MODEL_FROM_DATABASE", "ID_MODEL"});
    tty.vendor = FirstOf(device, {"ID_VENDOR_FROM_DATABASE", "ID_VENDOR"});
    // Without udevd the properties are missing; the USB device's own
    // attributes still name the adapter.
    if (udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device")) {
        if (tty.model.empty()) {
            tty.model = Text(udev_device_get_sysattr_value(usb, "product"));
        }
        if (tty.vendor.empty()) {
            tty.vendor = Text(udev_device_get_sysattr_value(usb, "manufacturer"));
        }
        const std::string vendor_id = Text(udev_device_get_sysattr_value(usb, "idVendor"));
        const std::string product_id = Text(udev_device_get_sysattr_value(usb, "idProduct"));
        if (!vendor_id.empty()) {
            tty.usb_id = vendor_id + ":" + product_id;
        }
    }
    return tty;
}

}  // namespace

UdevPortDiscovery::UdevPortDiscovery() : udev_(udev_new()) {}

UdevPortDiscovery::~UdevPortDiscovery() {
    if (udev_ != nullptr) {
        udev_unref(udev_);
    }
}

int UdevPortDiscovery::ListPresentPorts(std::span<PortName> out) {
    if (udev_ == nullptr) {
        return -1;
    }
    EnumeratePtr enumerate(udev_enumerate_new(udev_));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return -1;
    }
    const std::string console = ReadSmallFile("/sys/class/tty/console/active");
    std::size_t count = 0;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        if (count == out.size()) {
            break;
        }
        DevicePtr device(udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry)));
        if (!device) {
            continue;
        }
        const TtyDevice tty = Describe(device.get());
        if (IsSerialPort(tty, console) && out[count].Assign(tty.name)) {
            ++count;
        }
    }
    SortNatural(out.first(count));
    return static_cast<int>(count);
}

int UdevPortDiscovery::ListAvailablePorts(std::span<const PortName> present,
                                          std::span<PortName> out) {
    return KeepPortsThatOpen(present, out);
}

std::string UdevPortDiscovery::FriendlyName(const PortName& port) {
    const std::string sysname(port.View());
    if (udev_ == nullptr) {
        return sysname;
    }
    DevicePtr device(udev_device_new_from_subsystem_sysname(udev_, "tty", sysname.c_str()));
    if (!device) {
        return sysname;
    }
    return FriendlyPortName(Describe(device.get()));
}

}  // namespace tideload
