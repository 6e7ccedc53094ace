#pragma once
// Sub-folder names from the two listings FTP servers give: MLSD (machine-readable facts, RFC 3659) and
// LIST (the Unix "ls -l" form most servers use, or the DOS form of Windows servers). Listings come from
// the network and are untrusted: lines that do not parse are skipped, "." and ".." and names holding
// control characters or a '/' are never returned.

#include <string>
#include <string_view>
#include <vector>

namespace lumetra::batch {

std::vector<std::string> ParseMlsdFolders(std::string_view listing);
std::vector<std::string> ParseListFolders(std::string_view listing);

}  // namespace lumetra::batch
