#include "qt/hand_over_pump.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>

#include "vcl/synchronize.h"

namespace tideload {
namespace {

// Runs every queued hand-over. A call that fails has let its worker go
// already; the calls behind it still run.
void Serve(TApplication& application) {
    for (;;) {
        try {
            CheckSynchronize();
            return;
        } catch (const std::exception& error) {
            application.HandleException(error);
        }
    }
}

}  // namespace

HandOverPump::HandOverPump(TApplication& application) {
    QCoreApplication* loop = QCoreApplication::instance();
    SetWakeMainThread([loop, &application] {
        QMetaObject::invokeMethod(
            loop, [&application] { Serve(application); }, Qt::QueuedConnection);
    });
}

HandOverPump::~HandOverPump() {
    SetWakeMainThread({});
}

}  // namespace tideload
