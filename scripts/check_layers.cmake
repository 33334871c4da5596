# Checks the layering of the tree: an engine or plain library includes only
# its own headers, the libraries below it and the standard library; no Qt
# anywhere below the window programs. Run as
#   cmake -DROOT=<source dir> -P scripts/check_layers.cmake
# Fails with one line per forbidden include.

# Each layer: folder, then the folders its files may include from.
set(layers
  "common|common"
  "tools/d64|tools/d64,common"
  "tools/packer|tools/packer,common"
  "tools/utils|tools/utils,common"
  "glint64/engine|glint64/engine"
  "glint64/output|glint64/output,glint64/engine,common"
  "kelp/engine|kelp/engine"
  "kelp/player|kelp/player,kelp/engine,common"
  "zul|zul")
# Folders of a layer that hold window code and may use Qt.
set(qt_allowed "common/ui")

set(faults "")
foreach(layer IN LISTS layers)
  string(REGEX REPLACE "\\|.*" "" folder "${layer}")
  string(REGEX REPLACE "^[^|]*\\|" "" allowed_text "${layer}")
  string(REPLACE "," ";" allowed "${allowed_text}")
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp"
       "${ROOT}/${folder}/*.c")
  foreach(f IN LISTS files)
    set(qt_ok FALSE)
    foreach(q IN LISTS qt_allowed)
      string(FIND "${f}" "${q}/" at)
      if(at EQUAL 0)
        set(qt_ok TRUE)
      endif()
    endforeach()
    file(STRINGS "${ROOT}/${f}" lines REGEX "^[ \t]*#[ \t]*include")
    get_filename_component(dir "${f}" DIRECTORY)
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)")
        if(NOT qt_ok)
          list(APPEND faults "${f}: includes Qt (${CMAKE_MATCH_1})")
        endif()
        continue()
      endif()
      if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(inc "${CMAKE_MATCH_1}")
      if(EXISTS "${ROOT}/${dir}/${inc}")
        file(RELATIVE_PATH target "${ROOT}" "${ROOT}/${dir}/${inc}")
      else()
        set(target "${inc}")
      endif()
      set(ok FALSE)
      foreach(a IN LISTS allowed)
        string(FIND "${target}" "${a}/" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      # Generated files of the build tree (embedded resources) sit beside the layer.
      if(NOT ok AND NOT target MATCHES "/")
        set(ok TRUE)
      endif()
      # common/ui is a window-side library: nothing below the windows uses it.
      string(FIND "${target}" "common/ui/" at_ui)
      if(at_ui EQUAL 0 AND NOT qt_ok)
        set(ok FALSE)
      endif()
      if(NOT ok)
        list(APPEND faults "${f}: includes ${target}, outside ${allowed_text}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "layering broken:\n${text}")
endif()
message(STATUS "layering intact")
