#pragma once
// `lumetra project new`, `add` and `remove`: the design edits of the command line. Each takes the arguments
// after its action's name and returns the exit status; a mistake (on the command line or in the file) is one
// line pointing to `lumetra project --help`, exit status 2, with the file left as it was.

#include <string>
#include <vector>

namespace lumetra::cli {

int ProjectNew(const std::vector<std::string>& args);
int ProjectAdd(const std::vector<std::string>& args);
int ProjectRemove(const std::vector<std::string>& args);

}  // namespace lumetra::cli
