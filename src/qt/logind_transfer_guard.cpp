#include "qt/logind_transfer_guard.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace tideload {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
// logind answers at once; a bus that does not answer in this time is not
// worth more of the window thread's attention.
constexpr int kAnswerLimitMs = 5000;

}  // namespace

LogindTransferGuard::LogindTransferGuard(QString who, QDBusConnection bus)
    : who_(std::move(who)), bus_(std::move(bus)) {}

LogindTransferGuard::~LogindTransferGuard() = default;

void LogindTransferGuard::Begin() {
    if (wanted_) {
        return;
    }
    wanted_ = true;
    const unsigned request = ++request_;
    if (!bus_.isConnected()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:shutdown") << who_
         << QStringLiteral("A firmware upgrade is running; the transponder needs it to finish.")
         << QStringLiteral("block");
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerLimitMs), &answers_);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, &answers_,
                     [this, request](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                         if (wanted_ && request == request_ && reply.isValid()) {
                             lock_ = reply.value();
                         }
                         finished->deleteLater();
                     });
}

void LogindTransferGuard::End() {
    wanted_ = false;
    lock_ = QDBusUnixFileDescriptor();
}

}  // namespace tideload
