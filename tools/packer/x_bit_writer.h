// Writes the second format's interleaved stream: bits into a bit buffer byte
// (most significant bit first) that takes its place in the stream when its
// first bit is written, whole bytes straight behind whatever is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace packer {

class XBitWriter {
public:
    explicit XBitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void bit(unsigned b) {
        if (mask_ == 0) {
            at_ = out_.size();
            out_.push_back(0);
            mask_ = 0x80;
        }
        if (b) out_[at_] = std::uint8_t(out_[at_] | mask_);
        mask_ >>= 1;
    }
    void byte(std::uint8_t b) { out_.push_back(b); }
    // The interleaved Elias gamma code of v >= 1.
    void gamma(std::uint32_t v) {
        int top = 31;
        while (!(v >> top)) --top;
        for (int i = top - 1; i >= 0; --i) {
            bit(1);
            bit((v >> i) & 1);
        }
        bit(0);
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t at_ = 0;
    unsigned mask_ = 0;
};

}  // namespace packer
