# Writes a C++ source holding the assembled player and the addresses of a few
# of its labels.
#   cmake -DPRG=player.prg -DSYMBOLS=player.sym "-DNAMES=start;decode" -DOUTPUT=out.cpp
#         -P embed_player.cmake
# The generated source defines the arrays that player_program.cpp reads.
file(READ "${PRG}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

file(STRINGS "${SYMBOLS}" lines)
set(entries "")
foreach(name IN LISTS NAMES)
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${name}[ \t]+([0-9a-fA-F]+)")
      set(found "${CMAKE_MATCH_1}")
      break()
    endif()
  endforeach()
  if(found STREQUAL "")
    message(FATAL_ERROR "label ${name} is missing from ${SYMBOLS}")
  endif()
  string(APPEND entries "  {\"${name}\", 0x${found}},\n")
endforeach()

set(body "// Generated at build time from the assembled clip player; do not edit.\n")
string(APPEND body "#include \"kelp/player/player_program_data.h\"\n\n")
string(APPEND body "namespace kelp::player::detail {\n\n")
string(APPEND body "const unsigned char kPlayerBytes[${size}] = {\n  ${bytes}\n};\n")
string(APPEND body "const std::size_t kPlayerSize = ${size};\n\n")
string(APPEND body "const PlayerLabel kPlayerLabels[] = {\n${entries}};\n")
list(LENGTH NAMES count)
string(APPEND body "const std::size_t kPlayerLabelCount = ${count};\n\n")
string(APPEND body "}  // namespace kelp::player::detail\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
