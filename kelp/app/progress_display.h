// Progress of a long step on standard error: the status text of the step and
// a bar for the 0..255 progress value. On a terminal the line is redrawn in
// place; otherwise each new status text is printed once on a line of its own.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace kelp {

class ProgressDisplay {
public:
    explicit ProgressDisplay(std::FILE* out = stderr, bool enabled = true);
    ~ProgressDisplay();

    void status(const std::string& text);
    void bar(int value);  // 0..255
    // Ends the current line (on a terminal), so that other output can follow.
    void finish();

private:
    void draw(bool force);

    std::FILE* out_;
    bool enabled_;
    bool terminal_;
    bool line_open_ = false;
    std::string text_;
    int value_ = 0;
    std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace kelp
