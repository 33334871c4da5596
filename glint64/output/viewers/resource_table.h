// resource_table.h - the table of embedded binary resources that the build
// generates (viewer_programs.cpp); read it through resource.h.
#pragma once

#include <cstddef>

namespace glint64::detail {

struct EmbeddedResource {
    const char* name;  // "#5000", ...
    const unsigned char* data;
    std::size_t size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

}  // namespace glint64::detail
