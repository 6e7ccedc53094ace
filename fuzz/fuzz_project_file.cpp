// Project files from anywhere: reading must either give a stack or throw lumetra::Error, and whatever it
// reads must write back to a file that reads the same.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/design/project_file.h"
#include "core/base/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumetra::design;
    ProjectData project;
    try {
        project = ParseProject(std::span<const uint8_t>(data, size));
    } catch (const lumetra::Error&) {
        return 0;
    }
    const auto written = SerializeProject(project);
    const auto again = SerializeProject(ParseProject(written));  // throws (and fails the run) if unreadable
    if (again != written) __builtin_trap();

    ProjectImportContext context;
    context.program_folder = "/opt/lumetra";
    const auto stack = BuildLayers(project, context);
    if (stack.Count() != project.entries.size()) __builtin_trap();
    return 0;
}
