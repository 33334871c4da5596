/*
 * Classifies command-line arguments as switches and runs the usage gate that each tool calls
 * before its own work; check_usage returns an exit code to end the run, or nothing to continue.
 */
#include "common/cmdline.h"

#include "common/version.h"

#include <cstdio>

namespace common {

namespace {
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
}  // namespace

std::optional<char> switch_letter(std::string_view arg) {
    // Rejects a lone "-" and "-5" before the prefix is looked at.
    if (arg.size() < 2 || !is_ascii_letter(arg[1])) return std::nullopt;
    if (arg[0] == '-') return ascii_lower(arg[1]);
#ifdef _WIN32
    if (arg[0] == '/') return ascii_lower(arg[1]);
#else
    // "/h" is a switch here, while "/home" stays a path.
    if (arg[0] == '/' && arg.size() == 2) return ascii_lower(arg[1]);
#endif
    return std::nullopt;
}

bool is_switch(std::string_view arg, char letter) {
    auto l = switch_letter(arg);
    return l && *l == ascii_lower(letter);
}

bool is_help_request(std::string_view arg) { return arg == "--help"; }

std::optional<int> check_usage(int argc, char** argv, int needed, void (*print_usage)(),
                               const char* program) {
    if (argc >= 2 && is_help_request(argv[1])) {
        print_usage();
        return 0;
    }
    // The exit code comes from whatever print_version returns.
    if (argc >= 2 && is_version_request(argv[1])) return print_version(program);
    // With needed 2, "tool a" gives argc 2, so usage is printed and 1 returned.
    if (argc - 1 < needed) {
        print_usage();
        return 1;
    }
    return std::nullopt;
}

int fail(const std::string& message) {
    std::printf("%s\n", message.c_str());
    return 1;
}

}  // namespace common
