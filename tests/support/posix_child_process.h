#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tideload::test {

// One of our programs run as a child process, in a process group of its
// own and with no input. Its output arrives through pipes, which the waits
// drain so the child never blocks on a full pipe. The destructor kills and
// reaps a child still running, so no test leaves a process behind, whatever
// it asserted.
class ChildProcess {
  public:
    enum class Streams {
        Merged,  // standard error goes to Output() with standard output
        Apart,   // standard error goes to Errors()
    };

    // Starts `program` with `arguments`; Started() tells whether it ran.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 Streams streams = Streams::Merged);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool Started() const { return pid_ > 0 || exited_; }
    bool Running() const { return pid_ > 0; }

    // Waits until the output holds `text` or the child ends or the time is
    // up; true when the text came.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
    // The same for standard error, when the streams are apart.
    bool WaitForErrors(const std::string& text, std::chrono::milliseconds limit);

    // Waits for the end of the child. Returns its exit code, or -1 when it
    // did not end in time (it is then killed) or died by a signal.
    int Wait(std::chrono::milliseconds limit);

    // Collects output for at most `limit` and notes an end of the child,
    // without waiting for it.
    void Pump(std::chrono::milliseconds limit);

    // Sends the signal `number` to the child, if it still runs.
    void Signal(int number);
    // Sends SIGTERM and waits as Wait does.
    int Stop(std::chrono::milliseconds limit);

    // Everything the child wrote so far (to standard output alone when the
    // streams are apart).
    const std::string& Output() const { return output_; }
    // What it wrote to standard error, when the streams are apart.
    const std::string& Errors() const { return errors_; }
    // How it ended, for failure messages: "exit 0", "signal 9", "running".
    std::string Ending() const;

  private:
    bool WaitFor(const std::string& stream, const std::string& text,
                 std::chrono::milliseconds limit);
    // Reads what the pipes hold, waiting at most `limit` for the first byte.
    void Drain(std::chrono::milliseconds limit);
    // Notes the child's end; false while it runs (with WNOHANG).
    bool Reap(int options);
    void Kill();
    bool PipesOpen() const { return out_ >= 0 || err_ >= 0; }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string output_;
    std::string errors_;
};

}  // namespace tideload::test
