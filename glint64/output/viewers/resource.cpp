// resource.cpp - lookup of the resources embedded at build time.
#include "glint64/output/viewers/resource.h"

#include "glint64/output/viewers/resource_table.h"

namespace glint64 {

std::span<const std::uint8_t> FindBinaryResource(std::string_view name) {
    for (std::size_t i = 0; i < detail::kEmbeddedResourceCount; ++i) {
        const detail::EmbeddedResource& r = detail::kEmbeddedResources[i];
        if (name == r.name) return {reinterpret_cast<const std::uint8_t*>(r.data), r.size};
    }
    return {};
}

}  // namespace glint64
