// Command-line switch rule shared by every tool of the kit.
//
// A switch is an argument that begins with "-" or "/" followed by a letter;
// the letter is compared without regard to case and anything after it is
// ignored ("-h", "-H", "-header" are all the switch h). Switches the tool does
// not know are ignored by the tool.
//
// On POSIX systems an absolute path such as "/home/x.prg" also begins with "/"
// and a letter, so here an argument that begins with "/" is a switch only when
// it is exactly two characters long ("/h", "/R"). An argument that begins with
// "-" followed by anything but a letter ("-5", "--help") is not a switch.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// The switch letter of `arg`, lower-cased, or nothing when `arg` is not a switch.
std::optional<char> switch_letter(std::string_view arg);

// True when `arg` is the switch `letter` (case-insensitive).
bool is_switch(std::string_view arg, char letter);

// True for "--help": the kit's tools print their usage text for it and end
// with exit code 0.
bool is_help_request(std::string_view arg);

// The usage gate of a tool: "--help" as the first argument prints the usage
// text and gives exit code 0, "--version" there prints `program` and the
// kit's version and gives exit code 0; fewer than `needed` arguments (not
// counting the program name) print the usage text and give exit code 1.
// Returns nothing when the tool should go on.
std::optional<int> check_usage(int argc, char** argv, int needed, void (*print_usage)(),
                               const char* program);

// Prints `message` and a line end on standard output and returns exit code 1:
// the one-line failure report of every tool.
int fail(const std::string& message);

}  // namespace common
