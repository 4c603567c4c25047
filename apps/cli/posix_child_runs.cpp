#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli_platform.h"
#include "serial/unique_fd.h"

extern char** environ;

namespace tideload {
namespace {

struct Child {
    pid_t pid = -1;
    UniqueFd output;
    UniqueFd errors;
    std::string error_line;
};

bool MakePipe(UniqueFd& read_end, UniqueFd& write_end) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    read_end = UniqueFd(fds[0]);
    write_end = UniqueFd(fds[1]);
    return true;
}

bool Start(const std::vector<std::string>& command, Child& child, std::string& error) {
    UniqueFd output_write;
    UniqueFd errors_write;
    if (!MakePipe(child.output, output_write) || !MakePipe(child.errors, errors_write)) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output_write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors_write.get(), STDERR_FILENO);
    const int result = posix_spawn(&child.pid, command.front().c_str(), &actions, nullptr,
                                   arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        error = "posix_spawn " + command.front() + ": " + std::strerror(result);
        child.pid = -1;
        return false;
    }
    return true;
}

// Reads what waits on `fd`; false at its end.
bool Drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got < 0 && errno == EAGAIN;
    }
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<ChildResult> RunChildren(
    const std::vector<std::vector<std::string>>& commands,
    const std::function<void(std::size_t child, std::string_view line)>& on_error_line,
    std::string& error) {
    std::vector<Child> children(commands.size());
    std::vector<ChildResult> results(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!Start(commands[i], children[i], error)) {
            // The ones started run to their end; the caller reports the rest.
            children[i].output.reset();
            children[i].errors.reset();
        }
    }
    for (;;) {
        std::vector<pollfd> watched;
        std::vector<std::pair<std::size_t, bool>> owners;  // child, is its standard error
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].output.valid()) {
                watched.push_back({children[i].output.get(), POLLIN, 0});
                owners.emplace_back(i, false);
            }
            if (children[i].errors.valid()) {
                watched.push_back({children[i].errors.get(), POLLIN, 0});
                owners.emplace_back(i, true);
            }
        }
        if (watched.empty()) {
            break;
        }
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::string("poll: ") + std::strerror(errno);
            break;
        }
        for (std::size_t w = 0; w < watched.size(); ++w) {
            if (watched[w].revents == 0) {
                continue;
            }
            const auto [index, is_errors] = owners[w];
            Child& child = children[index];
            std::string& into = is_errors ? child.error_line : results[index].output;
            const bool open = Drain(watched[w].fd, into);
            if (is_errors) {
                std::size_t end;
                while ((end = child.error_line.find('\n')) != std::string::npos) {
                    on_error_line(index, std::string_view(child.error_line).substr(0, end));
                    child.error_line.erase(0, end + 1);
                }
            }
            if (!open) {
                if (is_errors && !child.error_line.empty()) {
                    on_error_line(index, child.error_line);
                    child.error_line.clear();
                }
                (is_errors ? child.errors : child.output).reset();
            }
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].pid > 0) {
            results[i].exit_code = ExitCodeOf(children[i].pid);
        }
    }
    return results;
}

}  // namespace tideload
