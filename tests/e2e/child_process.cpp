#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace tideload::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds(0));
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // No input: a program that would ask the user reads end of file instead.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);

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
    ::close(pipe_fds[1]);
    if (error != 0) {
        ::close(pipe_fds[0]);
        output_ = "posix_spawn " + program + ": error " + std::to_string(error);
        return;
    }
    pid_ = pid;
    out_ = pipe_fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Kill();
    }
    if (out_ >= 0) {
        ::close(out_);
    }
}

void ChildProcess::Drain(std::chrono::milliseconds limit) {
    if (out_ < 0) {
        ::poll(nullptr, 0,
               static_cast<int>(std::min(limit, std::chrono::milliseconds(10)).count()));
        return;
    }
    pollfd ready{out_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) {
        return;
    }
    while (true) {
        char buffer[4096];
        const ssize_t count = ::read(out_, buffer, sizeof buffer);
        if (count > 0) {
            output_.append(buffer, static_cast<std::size_t>(count));
            pollfd more{out_, POLLIN, 0};
            if (::poll(&more, 1, 0) <= 0) {
                return;
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // End of file: the child and everything it started have closed the pipe.
        ::close(out_);
        out_ = -1;
        return;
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
    const auto deadline = Clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
        if (Clock::now() >= deadline || (out_ < 0 && !Running())) {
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
    // What it wrote last, up to the end of the pipe (a short wait: anything
    // it started that still holds the pipe is not waited for).
    const auto tail_deadline = Clock::now() + std::chrono::milliseconds(500);
    while (out_ >= 0 && Clock::now() < tail_deadline) {
        Drain(Left(tail_deadline));
    }
    if (!exited_ || !WIFEXITED(status_)) {
        return -1;
    }
    return WEXITSTATUS(status_);
}

int ChildProcess::Stop(std::chrono::milliseconds limit) {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
    }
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

}  // namespace tideload::e2e
