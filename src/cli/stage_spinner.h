#pragma once
// The progress line of `lumetra run` on a terminal: a spinner that keeps turning while a photo is worked on,
// the bar text beside it and the stage of the photo in hand ("composing lake.jpg"), so that one long photo
// does not look like a hung program. Off the terminal it draws nothing.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/batch/batch_run.h"

namespace lumetra::cli {

class StageSpinner {
public:
    // `names` are the photos' file names in run order; `enabled` is whether stderr is a terminal.
    StageSpinner(std::vector<std::string> names, bool enabled);
    ~StageSpinner();
    StageSpinner(const StageSpinner&) = delete;
    StageSpinner& operator=(const StageSpinner&) = delete;

    // While held, the spinner draws nothing: the holder may write to stderr (messages, a question).
    std::unique_lock<std::mutex> Hold() { return std::unique_lock(mutex_); }

    // The photo in hand and the bar text; the caller holds Hold(). Redraws the line.
    void SetPhoto(size_t index);
    void SetLine(std::string line);
    void Redraw();

    // A photo entered a stage. Any thread; no hold needed.
    void SetStage(size_t index, batch::PhotoStage stage);

    // Ends the display: the line is cleared and the spinner stops. The caller holds Hold().
    void Stop();

private:
    void Turn();
    void DrawLocked();

    std::vector<std::string> names_;
    std::unique_ptr<std::atomic<int>[]> stages_;  // per photo: -1 not started, else a PhotoStage
    const bool enabled_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    size_t current_ = 0;
    bool has_photo_ = false;
    size_t frame_ = 0;
    std::string line_;
    std::thread thread_;
};

// The word shown for a stage.
const char* StageName(batch::PhotoStage stage);

}  // namespace lumetra::cli
