#include "gui/hand_over_pump.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "vcl/synchronize.h"

namespace tideload {

HandOverPump::HandOverPump() {
    QCoreApplication* loop = QCoreApplication::instance();
    SetWakeMainThread([loop] {
        QMetaObject::invokeMethod(
            loop, [] { CheckSynchronize(); }, Qt::QueuedConnection);
    });
}

HandOverPump::~HandOverPump() {
    SetWakeMainThread({});
}

}  // namespace tideload
