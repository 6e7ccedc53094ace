#pragma once
// A helper process for tests that need a real server (FTP, HTTP, keyring): started with its own stdin and
// stdout pipes, ready once it prints its first line (a port, an address), stopped by the destructor. The
// child dies with the test process, so a crashed test leaves no server behind.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumetra::testing {

class ServerProcess {
public:
    // argv[0] is an absolute path; env: extra "NAME=value" entries for the child.
    explicit ServerProcess(std::vector<std::string> argv, std::vector<std::string> env = {},
                           int ready_timeout_ms = 20000) {
        int out[2], in[2];
        if (pipe(out) != 0 || pipe(in) != 0) return;
        // Everything the child needs is built before fork: after it, only system calls are safe.
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            setpgid(0, 0);
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        if (pid_ < 0) return;
        // Read the first line.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ready_timeout_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(stdout_, &c, 1) != 1) break;
            if (c == '\n') {
                ready_ = true;
                break;
            }
            line_ += c;
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    ~ServerProcess() { Stop(); }

    bool ready() const { return ready_; }
    const std::string& first_line() const { return line_; }

    void Stop() {
        if (stdin_ >= 0) close(stdin_), stdin_ = -1;  // a helper waiting on stdin ends cleanly
        if (pid_ > 0) {
            if (!WaitFor(2000)) {
                kill(-pid_, SIGTERM);
                kill(pid_, SIGTERM);
                if (!WaitFor(5000)) {
                    kill(-pid_, SIGKILL);
                    kill(pid_, SIGKILL);
                    waitpid(pid_, nullptr, 0);
                }
            }
            pid_ = -1;
        }
        if (stdout_ >= 0) close(stdout_), stdout_ = -1;
    }

private:
    bool WaitFor(int ms) {
        for (int waited = 0; waited < ms; waited += 20) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool ready_ = false;
    std::string line_;
};

}  // namespace lumetra::testing
