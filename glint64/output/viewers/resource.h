// resource.h - binary resources carried inside the program.
//
// The seven C64 viewer programs are assembled at build time and linked in as
// named byte arrays, found by the names "#5000", "#5002", "#5008", "#5009",
// "#5010", "#5016" and "#5017". This stands in for the platform's raw-data resources: the
// bytes live as long as the program, so there is nothing to free.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace glint64 {

// The bytes of the named resource, or an empty span when there is none.
std::span<const std::uint8_t> FindBinaryResource(std::string_view name);

}  // namespace glint64
