# Sourced by format.sh and check-format.sh: source_files <root> prints every C
# and C++ source under <root>, NUL-separated, skipping .git and build trees
# (any folder holding a CMakeCache.txt).
source_files() {
    find "$1" -type d \( -name .git -o -exec test -e '{}/CMakeCache.txt' \; \) -prune -o \
        -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) \
        -print0 | sort -z
}
