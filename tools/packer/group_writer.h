// Collects items into groups of eight behind a control byte and appends each
// finished group to the output, counting groups for the progress dots.
#pragma once

#include "tools/packer/pack_stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace packer {

class GroupWriter {
public:
    GroupWriter(std::vector<std::uint8_t>& out, const ProgressFn& dot) : out_(out), dot_(dot) {}

    void literal(std::uint8_t byte) {
        items_[used_++] = byte;
        next_item();
    }

    void reference(std::uint8_t offset, std::uint8_t length) {
        control_ |= std::uint8_t(1u << count_);
        items_[used_++] = offset;
        items_[used_++] = length;
        next_item();
    }

    // Writes a last, partly filled group. Returns the packed size.
    std::size_t finish() {
        if (count_ > 0) flush();
        return written_;
    }

private:
    void next_item() {
        if (++count_ == kItemsPerGroup) flush();
    }

    void flush() {
        out_.push_back(control_);
        out_.insert(out_.end(), items_, items_ + used_);
        written_ += 1 + used_;
        control_ = 0;
        count_ = 0;
        used_ = 0;
        if (++groups_ == kGroupsPerDot) {
            groups_ = 0;
            if (dot_) dot_();
        }
    }

    std::vector<std::uint8_t>& out_;
    const ProgressFn& dot_;
    std::uint8_t control_ = 0;
    std::uint8_t items_[2 * kItemsPerGroup];
    std::size_t used_ = 0;
    std::size_t count_ = 0;
    std::size_t written_ = 0;
    unsigned groups_ = 0;
};

}  // namespace packer
