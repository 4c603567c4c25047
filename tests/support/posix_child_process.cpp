#include "support/posix_child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace tideload::test {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds(0));
}

// Reads one chunk of the pipe `fd` into `into`; closes it at its end (the
// child and everything it started have closed their side).
void ReadChunk(int& fd, std::string& into) {
    char buffer[4096];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
        return;
    }
    if (count < 0 && errno == EINTR) {
        return;
    }
    ::close(fd);
    fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           Streams streams) {
    int out_fds[2];
    int err_fds[2] = {-1, -1};
    if (::pipe2(out_fds, O_CLOEXEC) != 0) {
        return;
    }
    if (streams == Streams::Apart && ::pipe2(err_fds, O_CLOEXEC) != 0) {
        ::close(out_fds[0]);
        ::close(out_fds[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // No input: a program that would ask the user reads end of file instead.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, streams == Streams::Apart ? err_fds[1] : out_fds[1],
                                     2);

    // Its own process group, default signal handling and no blocked
    // signals, whatever the test runner has set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int number : {SIGINT, SIGTERM, SIGPIPE, SIGHUP}) {
        sigaddset(&defaults, number);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_fds[1]);
    if (err_fds[1] >= 0) {
        ::close(err_fds[1]);
    }
    if (error != 0) {
        ::close(out_fds[0]);
        if (err_fds[0] >= 0) {
            ::close(err_fds[0]);
        }
        output_ = "posix_spawn " + program + ": error " + std::to_string(error);
        return;
    }
    pid_ = pid;
    out_ = out_fds[0];
    err_ = err_fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Kill();
    }
    for (const int fd : {out_, err_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void ChildProcess::Drain(std::chrono::milliseconds limit) {
    if (!PipesOpen()) {
        ::poll(nullptr, 0,
               static_cast<int>(std::min(limit, std::chrono::milliseconds(10)).count()));
        return;
    }
    // The first byte may take up to `limit`; whatever follows it is read
    // as long as it is there.
    int wait_ms = static_cast<int>(limit.count());
    while (PipesOpen()) {
        pollfd ready[] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (::poll(ready, 2, wait_ms) <= 0) {
            return;
        }
        if (ready[0].revents != 0) {
            ReadChunk(out_, output_);
        }
        if (ready[1].revents != 0) {
            ReadChunk(err_, errors_);
        }
        wait_ms = 0;
    }
}

bool ChildProcess::Reap(int options) {
    if (pid_ <= 0) {
        return true;
    }
    int status = 0;
    pid_t done = -1;
    do {
        done = ::waitpid(pid_, &status, options);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) {
        return false;
    }
    pid_ = -1;
    exited_ = true;
    status_ = status;
    return true;
}

void ChildProcess::Kill() {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    Reap(0);
}

void ChildProcess::Pump(std::chrono::milliseconds limit) {
    Drain(limit);
    Reap(WNOHANG);
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
    return WaitFor(output_, text, limit);
}

bool ChildProcess::WaitForErrors(const std::string& text, std::chrono::milliseconds limit) {
    return WaitFor(errors_, text, limit);
}

bool ChildProcess::WaitFor(const std::string& stream, const std::string& text,
                           std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (stream.find(text) == std::string::npos) {
        if (Clock::now() >= deadline || (!PipesOpen() && !Running())) {
            return false;
        }
        Pump(std::min(Left(deadline), std::chrono::milliseconds(20)));
    }
    return true;
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!Reap(WNOHANG)) {
        if (Clock::now() >= deadline) {
            Kill();
            Drain(std::chrono::milliseconds(0));
            return -1;
        }
        Drain(std::min(Left(deadline), std::chrono::milliseconds(20)));
    }
    // What it wrote last, up to the end of the pipes (a short wait: anything
    // it started that still holds them is not waited for).
    const auto tail_deadline = Clock::now() + std::chrono::milliseconds(500);
    while (PipesOpen() && Clock::now() < tail_deadline) {
        Drain(Left(tail_deadline));
    }
    if (!exited_ || !WIFEXITED(status_)) {
        return -1;
    }
    return WEXITSTATUS(status_);
}

void ChildProcess::Signal(int number) {
    if (pid_ > 0) {
        ::kill(pid_, number);
    }
}

int ChildProcess::Stop(std::chrono::milliseconds limit) {
    Signal(SIGTERM);
    return Wait(limit);
}

std::string ChildProcess::Ending() const {
    if (pid_ > 0) {
        return "running";
    }
    if (!exited_) {
        return "not started";
    }
    if (WIFEXITED(status_)) {
        return "exit " + std::to_string(WEXITSTATUS(status_));
    }
    if (WIFSIGNALED(status_)) {
        return "signal " + std::to_string(WTERMSIG(status_));
    }
    return "ended";
}

}  // namespace tideload::test
