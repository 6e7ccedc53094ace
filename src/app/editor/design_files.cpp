/*
 * Reads and writes design files through the core project import and export, and keeps an autosave
 * file. Autosave holds a path and a callback returning the current layer stack. schedule()
 * restarts a 1.5-second single-shot timer, so a burst of changes leads to one write. saveNow
 * writes the stack, or deletes the file when the stack is empty, and discard stops the timer and
 * deletes the file.
 */
#include "app/editor/design_files.h"

#include <QFileInfo>

#include "app/common/app_context.h"
#include "core/base/error.h"
#include "core/design/design_loader.h"
#include "core/design/project_file.h"
#include "core/platform/data_dir.h"

namespace lumetra::app {

layers::LayerList ReadDesignFile(const QString& path, QStringList* warnings) {
    const design::ProjectImportContext context = design::MakeImportContext(platform::ProgramDataFolder());
    std::vector<std::string> notes;
    layers::LayerList stack = design::ImportProject(ToPath(path), context, &notes);
    // Import notes are collected only when the caller asks for them.
    if (warnings)
        for (const auto& n : notes) warnings->append(QString::fromStdString(n));
    // A design comes in with every layer shown.
    for (auto& layer : stack) layer->Visible = true;
    return stack;
}

bool WriteDesignFile(const layers::LayerList& stack, const QString& path) {
    return design::ExportProject(stack, ToPath(path));
}

std::filesystem::path KeptDesignFileIn(const std::filesystem::path& dataDir) {
    return dataDir / "editor-kept.wtl";
}

bool IsDesignFile(const QString& path) {
    // The suffix is compared case-insensitively, so "Logo.WTL" counts as a design file.
    return QFileInfo(path).suffix().compare(QLatin1String("wtl"), Qt::CaseInsensitive) == 0;
}

Autosave::Autosave(std::filesystem::path file, std::function<const layers::LayerList&()> stack, QObject* parent)
    : QObject(parent), file_(std::move(file)), stack_(std::move(stack)) {
    timer_.setSingleShot(true);
    timer_.setInterval(1500);
    connect(&timer_, &QTimer::timeout, this, &Autosave::saveNow);
}

std::filesystem::path Autosave::FileIn(const std::filesystem::path& dataDir) {
    return dataDir / "editor-autosave.wtl";
}

bool Autosave::leftOver() const {
    // The error_code overload turns a failed check into "no file" instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(file_, ec);
}

void Autosave::schedule() {
    timer_.start();
}

void Autosave::saveNow() {
    // Stops the timer, so a direct call also cancels a pending save.
    timer_.stop();
    const layers::LayerList& stack = stack_();
    std::error_code ec;
    if (stack.empty()) {
        std::filesystem::remove(file_, ec);
        return;
    }
    try {
        // A failure to create the folder is ignored here; the export that follows then has no
        // folder to write to.
        std::filesystem::create_directories(file_.parent_path(), ec);
        design::ExportProject(stack, file_);
    } catch (const std::exception&) {
        // A full disk or a read-only data folder: the editor goes on; the next change tries again.
    }
}

void Autosave::discard() {
    timer_.stop();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
}

}  // namespace lumetra::app
