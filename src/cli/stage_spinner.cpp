/*
 * Draws a one-line progress display on stderr, and a background thread redraws it every 125 ms
 * with the next spinner frame. The caller sets the photo in hand and the bar text while holding
 * the mutex. Worker threads record their stages in atomic slots without taking it. Every draw goes
 * through DrawLocked, which does nothing when the spinner is disabled or stopped, and each draw
 * returns to the line start and erases it before writing.
 */
#include "cli/stage_spinner.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <iostream>

namespace lumetra::cli {

namespace {

// `text` cut to fit `columns` characters (UTF-8), so the line never wraps and "\r" can redraw it.
std::string FitTo(const std::string& text, size_t columns) {
    // Counts characters by skipping continuation bytes (10xxxxxx). The cut falls where character
    // columns+1 begins, so "abcd" with 2 columns gives "ab" and no character is split.
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++chars > columns) return text.substr(0, i);
    }
    return text;
}

size_t TerminalColumns() {
    winsize w{};
    // One column less than the width keeps the cursor off the last column, so the line does not
    // wrap. Gives 79 when stderr is not a terminal or reports no usable width.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 1) return w.ws_col - 1u;
    return 79;
}

}  // namespace

const char* StageName(batch::PhotoStage stage) {
    switch (stage) {
        case batch::PhotoStage::Reading:
            return "reading";
        case batch::PhotoStage::Composing:
            return "composing";
        case batch::PhotoStage::Encoding:
            return "encoding";
        case batch::PhotoStage::Writing:
            return "writing";
        case batch::PhotoStage::Uploading:
            return "uploading";
    }
    return "";
}

StageSpinner::StageSpinner(std::vector<std::string> names, bool enabled)
    : names_(std::move(names)), stages_(new std::atomic<int>[names_.size()]), enabled_(enabled) {
    // -1 shows as "waiting" until a worker reports a stage for that photo.
    for (size_t i = 0; i < names_.size(); ++i) stages_[i] = -1;
    if (enabled_) thread_ = std::thread([this] { Turn(); });
}

StageSpinner::~StageSpinner() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    // Wakes Turn at once rather than after up to 125 ms, so the join below does not wait.
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void StageSpinner::SetPhoto(size_t index) {
    current_ = index;
    has_photo_ = index < names_.size();
    DrawLocked();
}

void StageSpinner::SetLine(std::string line) {
    line_ = std::move(line);
    DrawLocked();
}

void StageSpinner::Redraw() {
    DrawLocked();
}

void StageSpinner::SetStage(size_t index, batch::PhotoStage stage) {
    if (index >= names_.size()) return;
    // Stored before the lock is taken, so the stage is kept even when nothing is drawn.
    stages_[index] = static_cast<int>(stage);
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    if (has_photo_ && index == current_) DrawLocked();
}

void StageSpinner::Stop() {
    // Clears the line only on the first call; later draws see stopped_ and return.
    if (enabled_ && !stopped_) std::cerr << "\r\033[K" << std::flush;
    stopped_ = true;
    wake_.notify_all();
}

void StageSpinner::Turn() {
    std::unique_lock lock(mutex_);
    while (!stopped_) {
        // The mutex is held between waits, so the spinner cannot draw while a caller has Hold().
        wake_.wait_for(lock, std::chrono::milliseconds(125));
        if (stopped_) break;
        ++frame_;
        DrawLocked();
    }
}

void StageSpinner::DrawLocked() {
    if (!enabled_ || stopped_) return;
    static const char kFrames[] = {'|', '/', '-', '\\'};
    // The stage first: on a narrow terminal the bar is what gets cut.
    std::string text(1, kFrames[frame_ % 4]);
    text += ' ';
    if (has_photo_) {
        const int stage = stages_[current_];
        text += stage < 0 ? "waiting" : StageName(static_cast<batch::PhotoStage>(stage));
        text += ' ';
        text += FitTo(names_[current_], 32);
        text += "  ";
    }
    text += line_;
    std::cerr << "\r\033[K" << FitTo(text, TerminalColumns()) << std::flush;
}

}  // namespace lumetra::cli
