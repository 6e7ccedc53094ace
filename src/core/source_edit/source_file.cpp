/*
 * Reads a source photo whole and checks, before any rewrite, that the file's own permissions let
 * it be written.
 */
#include "core/source_edit/source_file_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "core/base/error.h"

namespace lumetra::source_edit {

std::vector<uint8_t> ReadSourceFile(const std::filesystem::path& path) {
    std::error_code ec;
    // The status check follows symbolic links, so a link to a regular file passes; through the
    // error_code overload, a failure becomes false instead of an exception.
    if (!std::filesystem::is_regular_file(path, ec))
        throw Error("\"" + path.string() + "\" is not a file that can be read.");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("Cannot open \"" + path.string() + "\": " + std::generic_category().message(errno) + ".");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Error("Cannot read \"" + path.string() + "\".");
    return bytes;
}

void CheckWritable(const std::filesystem::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        throw Error("Cannot read \"" + path.string() + "\": " + std::generic_category().message(errno) + ".");
    // Both stat and access follow links, so the target's permissions are the ones checked.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
        throw Error("\"" + path.string() + "\" is read-only and was left unchanged.");
}

}  // namespace lumetra::source_edit
