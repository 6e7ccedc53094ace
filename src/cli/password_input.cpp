/*
 * Reads a password either from a descriptor a script passes or from the controlling terminal with
 * echo off, and parses the number a --…-fd option names. The terminal path opens /dev/tty, prompts
 * there, reuses the descriptor reader and then restores the terminal settings.
 */
#include "cli/password_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace lumetra::cli {

// Stops at the first chunk holding a newline, at end of file, or past 65536 bytes, then cuts at
// the first CR or LF: "secret\r\n" gives "secret". Empty input gives an empty string, not nullopt.
std::optional<std::string> ReadPasswordFromFd(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.find('\n') != std::string::npos || text.size() > 65536) break;
    }
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.erase(end);
    return text;
}

std::optional<std::string> ReadPasswordFromTerminal() {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return std::nullopt;
    termios old{};
    // When the descriptor is not a terminal, its settings are left alone. ECHONL still echoes the
    // Enter key, so the next output starts on a new line.
    const bool is_tty = ::tcgetattr(tty, &old) == 0;
    if (is_tty) {
        termios quiet = old;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    const char prompt[] = "FTP password: ";
    [[maybe_unused]] auto w = ::write(tty, prompt, sizeof prompt - 1);
    auto pw = ReadPasswordFromFd(tty);
    if (is_tty) ::tcsetattr(tty, TCSAFLUSH, &old);
    ::close(tty);
    return pw;
}

// "3" gives 3, while "-1", "3a" and "" give nullopt.
std::optional<int> ParseFd(const std::string& text) {
    int fd = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
    if (ec != std::errc() || end != text.data() + text.size() || fd < 0) return std::nullopt;
    return fd;
}

}  // namespace lumetra::cli
