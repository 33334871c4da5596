/*
 * Draws step progress on a FILE stream in one of two ways chosen at construction: an in-place bar
 * line on a terminal, or throttled plain lines otherwise. status() and bar() store the latest text
 * and value, and draw() renders both. finish(), also run by the destructor, prints a held-back
 * text and ends an open bar line.
 */
#include "kelp/app/progress_display.h"

#include <unistd.h>

#include <algorithm>

namespace kelp {

namespace {
constexpr int kBarWidth = 30;
constexpr std::size_t kTextWidth = 90;  // keeps the line on an 80-column-ish terminal

// Texts that differ only in their numbers, such as "Iteration:3" and "Iteration:4", get the same
// kind, so they count as one run for throttling.
std::string without_digits(const std::string& text) {
    std::string kind;
    for (char ch : text)
        if (ch < '0' || ch > '9') kind += ch;
    return kind;
}
}  // namespace

ProgressDisplay::ProgressDisplay(std::FILE* out, bool enabled)
    : out_(out), enabled_(enabled), terminal_(isatty(fileno(out)) != 0) {}

ProgressDisplay::~ProgressDisplay() { finish(); }

void ProgressDisplay::status(const std::string& text) {
    // Repeating the same text draws nothing, so callers can send status on every poll.
    if (text == text_) return;
    text_ = text;
    if (!enabled_) return;
    if (terminal_) {
        draw(true);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const std::string kind = without_digits(text_);
    // Within one second of the last print, a text of the same kind only replaces the held-back
    // one, so only the newest of a fast run is kept.
    if (kind == last_kind_ && now - last_draw_ < std::chrono::seconds(1)) {
        pending_ = text_;  // the last of a run of numbers is still shown
        return;
    }
    // When a new kind starts, the held-back last text of the old run is printed first, so the
    // final numbers of that run are not lost.
    if (kind != last_kind_ && !pending_.empty()) std::fprintf(out_, "%s\n", pending_.c_str());
    pending_.clear();
    std::fprintf(out_, "%s\n", text_.c_str());
    std::fflush(out_);
    last_kind_ = kind;
    last_draw_ = now;
}

void ProgressDisplay::bar(int value) {
    value = std::clamp(value, 0, 255);
    if (value == value_) return;
    value_ = value;
    // Off a terminal the bar is not printed at all; only status texts appear there.
    if (enabled_ && terminal_) draw(false);
}

void ProgressDisplay::draw(bool force) {
    // Redraw at most 20 times a second unless the text changed.
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - last_draw_ < std::chrono::milliseconds(50)) return;
    last_draw_ = now;
    // Rounds to the nearest cell: value 128 gives (3840 + 127) / 255 = 15 of 30 cells, value 255
    // gives 30, and 4 gives 0.
    const int filled = (value_ * kBarWidth + 127) / 255;
    std::string line = "\r[" + std::string(std::size_t(filled), '#') +
                       std::string(std::size_t(kBarWidth - filled), '.') + "] ";
    line += text_.size() > kTextWidth ? text_.substr(0, kTextWidth) : text_;
    line += "\x1b[K";  // clear what a longer previous line left
    std::fputs(line.c_str(), out_);
    std::fflush(out_);
    line_open_ = true;
}

void ProgressDisplay::finish() {
    // A text held back by throttling is printed here, so the last status always reaches a log.
    if (!pending_.empty() && enabled_) {
        std::fprintf(out_, "%s\n", pending_.c_str());
        std::fflush(out_);
        pending_.clear();
    }
    if (line_open_) {
        std::fputs("\n", out_);
        std::fflush(out_);
        line_open_ = false;
    }
}

}  // namespace kelp
