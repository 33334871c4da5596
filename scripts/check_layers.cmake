# Checks the layering of the tree and the spelling of its includes. Run as
#   cmake -DROOT=<source dir> -P scripts/check_layers.cmake
# Fails with one line per fault.
#
# Layers, lowest first: engines (no Qt, no file I/O), then the C64 outputs and
# the player, then app/ (batch programs and Qt-free input/output), then
# window/ (the Qt window programs). A file includes only its own layer and
# the layers below it; only window/ folders and common/ui include Qt or
# common/ui.
#
# Every header is included by its path from the repository root
# ("glint64/engine/settings.h"): an include that names a file of the tree by
# any other path (bare, or relative to the including file) is a fault, in the
# tests and benchmarks too.

# Each layer: folder, then the folders its files may include from. A file
# belongs to the layer of the longest folder that holds it.
set(layers
  "common|common"
  "common/ui|common/ui,common"
  "tools/d64|tools/d64,common"
  "tools/packer|tools/packer,common"
  "tools/utils|tools/utils,common"
  "glint64/engine|glint64/engine"
  "glint64/output|glint64/output,glint64/engine,common"
  "glint64/app|glint64/app,glint64/output,glint64/engine,common"
  "glint64/window|glint64/window,glint64/app,glint64/output,glint64/engine,common/ui,common"
  "kelp/engine|kelp/engine"
  "kelp/player|kelp/player,kelp/engine,common"
  "kelp/app|kelp/app,kelp/player,kelp/engine,common"
  "kelp/window|kelp/window,kelp/app,kelp/player,kelp/engine,common/ui,common"
  "zul|zul")
# Folders that hold window code and may use Qt (and common/ui).
set(qt_allowed "common/ui" "glint64/window" "kelp/window")
# Top folders of the product: every source file under them must belong to a
# layer, so that a new folder cannot slip past the check.
set(product_roots common tools glint64 kelp zul)
# Folders whose includes are checked for spelling only.
set(spelling_only tests bench)

set(layer_folders "")
foreach(layer IN LISTS layers)
  string(REGEX REPLACE "\\|.*" "" folder "${layer}")
  list(APPEND layer_folders "${folder}")
endforeach()

function(starts_with text prefix out)
  string(FIND "${text}" "${prefix}/" at)
  if(at EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
set(globs "")
foreach(top IN LISTS product_roots spelling_only)
  list(APPEND globs "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.hpp" "${ROOT}/${top}/*.cpp" "${ROOT}/${top}/*.c")
endforeach()
file(GLOB_RECURSE files RELATIVE "${ROOT}" ${globs})

foreach(f IN LISTS files)
  # The layer of the file: the longest layer folder holding it.
  set(layer_folder "")
  set(allowed "")
  foreach(layer IN LISTS layers)
    string(REGEX REPLACE "\\|.*" "" folder "${layer}")
    starts_with("${f}" "${folder}" inside)
    string(LENGTH "${folder}" len)
    string(LENGTH "${layer_folder}" best)
    if(inside AND len GREATER best)
      set(layer_folder "${folder}")
      string(REGEX REPLACE "^[^|]*\\|" "" allowed_text "${layer}")
      string(REPLACE "," ";" allowed "${allowed_text}")
    endif()
  endforeach()
  set(in_product FALSE)
  foreach(top IN LISTS product_roots)
    starts_with("${f}" "${top}" under)
    if(under)
      set(in_product TRUE)
    endif()
  endforeach()
  if(in_product AND layer_folder STREQUAL "")
    list(APPEND faults "${f}: in no layer (add its folder to scripts/check_layers.cmake)")
    continue()
  endif()
  set(qt_ok FALSE)
  foreach(q IN LISTS qt_allowed)
    starts_with("${f}" "${q}" inside)
    if(inside)
      set(qt_ok TRUE)
    endif()
  endforeach()

  file(STRINGS "${ROOT}/${f}" lines REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(dir "${f}" DIRECTORY)
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)")
      if(in_product AND NOT qt_ok)
        list(APPEND faults "${f}: includes Qt (${CMAKE_MATCH_1})")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(inc "${CMAKE_MATCH_1}")
    # Spelling: the path from the root, never one relative to the file.
    set(target "${inc}")
    if(NOT EXISTS "${ROOT}/${inc}" AND EXISTS "${ROOT}/${dir}/${inc}")
      file(RELATIVE_PATH target "${ROOT}" "${ROOT}/${dir}/${inc}")
      list(APPEND faults "${f}: includes \"${inc}\", spell it \"${target}\"")
    endif()
    if(NOT in_product)
      continue()
    endif()
    # Files generated into the build tree (moc output, embedded data) carry
    # no folder and sit beside the layer.
    if(NOT target MATCHES "/" AND NOT EXISTS "${ROOT}/${target}")
      continue()
    endif()
    set(ok FALSE)
    foreach(a IN LISTS allowed)
      starts_with("${target}" "${a}" inside)
      if(inside)
        set(ok TRUE)
      endif()
    endforeach()
    # common/ui is a window-side library: nothing below the windows uses it.
    starts_with("${target}" "common/ui" is_ui)
    if(is_ui AND NOT qt_ok)
      set(ok FALSE)
    endif()
    if(NOT ok)
      list(APPEND faults "${f}: includes ${target}, outside ${allowed_text}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "layering broken:\n${text}")
endif()
list(LENGTH files count)
message(STATUS "layering intact (${count} files)")
