#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include "vcl/transfer_guard.h"

namespace tideload {

// The transfer guard of the Qt window: a "block" inhibitor of logind's sleep
// and shutdown, held as the file descriptor that logind hands out and let go
// by closing it. The request goes out without waiting for the answer, so a
// slow bus never holds up the first block. Without a system bus (a
// container, a build machine) or without logind the upgrade runs unguarded
// and nothing is said.
class LogindTransferGuard : public TransferGuard {
  public:
    // `who` names the program in logind's list of inhibitors.
    explicit LogindTransferGuard(QString who, QDBusConnection bus = QDBusConnection::systemBus());
    ~LogindTransferGuard() override;
    LogindTransferGuard(const LogindTransferGuard&) = delete;
    LogindTransferGuard& operator=(const LogindTransferGuard&) = delete;

    void Begin() override;
    void End() override;

    // logind's answer came and the inhibitor is held.
    bool Inhibiting() const { return lock_.isValid(); }

  private:
    QString who_;
    QDBusConnection bus_;
    // Parent of the pending answers: they go with the guard.
    QObject answers_;
    QDBusUnixFileDescriptor lock_;
    bool wanted_ = false;
    // Counts the requests, so that a late answer to an earlier one is dropped.
    unsigned request_ = 0;
};

}  // namespace tideload
