// The raw sample loader when the file layer fails part way: this program
// brings its own file layer (io_open ... io_close), which the linker takes
// instead of the library's, and scripts what each call returns.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "zul/zul.h"

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

struct Script {
    long size = 100;        // what seeking to the end gives
    long rewind = 0;        // what seeking back to the start gives
    size_t readable = 100;  // how many bytes a read delivers at most
    int opened = 0, closed = 0;
} script;

}  // namespace

extern "C" {
int io_open(const char*) {
    script.opened++;
    return 42;
}
long io_lseek(int, long, int whence) { return whence == 2 ? script.size : script.rewind; }
size_t io_read(int, void* buffer, size_t length) {
    size_t n = length < script.readable ? length : script.readable;
    std::memset(buffer, 0x11, n);
    return n;
}
void io_close(int handle) {
    EXPECT_EQ(handle, 42);
    script.closed++;
}
}

namespace {

// Each failure gives null and its error code, and closes the file once;
// the sample memory of a short read is released (LeakSanitizer checks that
// in the sanitizer build).
TEST(RawLoaderFaults, EveryFailureClosesTheFileAndReportsIt) {
    struct Case {
        const char* what;
        long size, rewind;
        size_t readable;
        int error;
    };
    const Case cases[] = {
        {"size unknown", -1, 0, 100, ZUL_ERR_OPEN},
        {"rewind fails", 100, -1, 100, ZUL_ERR_OPEN},
        {"read short", 100, 0, 40, ZUL_ERR_READ},
        {"read nothing", 100, 0, 0, ZUL_ERR_READ},
        {"too large", LONG_MAX, 0, 100, ZUL_ERR_MEMORY},
    };
    for (const Case& k : cases) {
        script = Script{k.size, k.rewind, k.readable};
        zul_error = 0;
        EXPECT_EQ(snd_loadrawsample("x.raw", 0, 0, 0), nullptr) << k.what;
        EXPECT_EQ(zul_error, k.error) << k.what;
        EXPECT_EQ(script.opened, 1) << k.what;
        EXPECT_EQ(script.closed, 1) << k.what;
    }
}

TEST(RawLoaderFaults, CompleteReadSucceedsAndCloses) {
    script = Script{};
    SampleRec* s = snd_loadrawsample("x.raw", 0, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(zul_error, ZUL_OK);
    EXPECT_EQ(script.closed, 1);
    EXPECT_EQ(s->start[99], 0x11);
    snd_freesample(s);
}

}  // namespace
