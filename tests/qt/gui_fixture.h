#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <span>

#include "qt/wizard_window.h"
#include "vcl/recording_platform.h"
#include "wizard/form1.h"

namespace tideload::test {

// The one QApplication of the test program, made by its main (offscreen
// unless told otherwise).
QApplication& QtApp();

// No serial port on the system: the window's tests never open one.
class NoPorts : public PortDiscovery {
  public:
    int ListPresentPorts(std::span<PortName>) override { return 0; }
    int ListAvailablePorts(std::span<const PortName>, std::span<PortName>) override { return 0; }
};

// The wizard's form shown in its Qt window, with message boxes answered by a
// recorder.
class WindowTest : public ::testing::Test {
  protected:
    explicit WindowTest(std::uint8_t edition = EditionFirmware);
    ~WindowTest() override;

    // The widget of a model control, cast to the kind the renderer made.
    template <typename Widget>
    Widget& Shown(const TControl& model) {
        QWidget* widget = window->Renderer().WidgetOf(model);
        auto* typed = dynamic_cast<Widget*>(widget);
        if (typed == nullptr) {
            throw std::logic_error("no widget of that kind for " + model.Name());
        }
        return *typed;
    }
    // The page of PageControlFirmwareUpgradeStage on screen.
    QWidget* CurrentPage();

    RecordingPlatform platform;
    TApplication application{platform};
    NoPorts ports;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<WizardWindow> window;
};

}  // namespace tideload::test
