// The live loop on Windows, where the only live source is a serial port:
// the serial component's event thread hands its events to this thread
// (CheckSynchronize), and Ctrl-C, Ctrl-Break or closing the console hands
// over the request to end.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>

#include "live_loop.h"
#include "vcl/synchronize.h"

namespace tideload::nmeadump {
namespace {

constexpr std::chrono::milliseconds kLongestWait{60000};

std::atomic<bool> g_stopRequested{false};

// Runs in a thread of the system's; the hand-over wakes the loop's wait.
BOOL WINAPI OnConsoleControl(DWORD) {
    g_stopRequested.store(true);
    Synchronize([] {});
    return TRUE;
}

std::chrono::milliseconds WaitTo(LiveClock::time_point due) {
    if (due == kNever) {
        return kLongestWait;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - LiveClock::now());
    return std::clamp(left, std::chrono::milliseconds(0), kLongestWait);
}

}  // namespace

int RunLive(const LiveParts& parts) {
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    int code = 0;
    if (parts.source.Start()) {
        LoopClient* const clients[] = {&parts.source, &parts.dump, &parts.sink};
        while (!g_stopRequested.load() && !parts.source.Failed()) {
            LiveClock::time_point due = kNever;
            for (LoopClient* client : clients) {
                due = std::min(due, client->NextDue());
            }
            try {
                CheckSynchronize(std::max(WaitTo(due), std::chrono::milliseconds(1)));
            } catch (const std::exception& error) {
                std::fprintf(stderr, "nmeadump: %s\n", error.what());
                code = 1;
                break;
            }
            const LiveClock::time_point now = LiveClock::now();
            for (LoopClient* client : clients) {
                if (client->NextDue() <= now) {
                    client->Due(now);
                }
            }
            if (!parts.sink.Flush()) {
                code = 1;
                break;
            }
        }
        code = parts.source.Failed() ? 1 : code;
        parts.source.Stop();
        parts.dump.Finish();
    } else {
        code = 1;
        parts.source.Stop();
    }
    parts.sink.BeginEnd();
    if (!parts.sink.Close()) {
        code = 1;
    }
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    return code;
}

}  // namespace tideload::nmeadump
