#pragma once
// Reading a password without it ever appearing on the command line: typed at the terminal without echo, or
// read from a file descriptor that a script opened (`--password-fd 3 3<file`, a pipe from a secret manager).

#include <optional>
#include <string>

namespace lumetra::cli {

// The first line of what file descriptor `fd` holds (up to 64 KiB); nullopt when it cannot be read.
std::optional<std::string> ReadPasswordFromFd(int fd);

// Prompts "FTP password: " on the controlling terminal with echo off; nullopt without a terminal.
std::optional<std::string> ReadPasswordFromTerminal();

// The number given to a --…-fd option, or nullopt when `text` is not a file descriptor number.
std::optional<int> ParseFd(const std::string& text);

}  // namespace lumetra::cli
