// Progress of a long step on standard error: the status text of the step and
// a bar for the 0..255 progress value. On a terminal the line is redrawn in
// place; otherwise (a log file, a pipe) a status text is printed on a line of
// its own when it starts a new kind of message, or at most once a second while
// only its numbers change, so that a long step does not fill the log.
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
    std::string last_kind_;  // the last printed text without its digits
    std::string pending_;    // a text held back, printed when its kind ends
};

}  // namespace kelp
