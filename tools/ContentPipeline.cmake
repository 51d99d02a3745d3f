# content/ -> Resource0.pak beside the game binary.
#
# Every Lua script is first checked with the Lua 5.1 compiler in parse-only mode, so a
# syntax error stops the build with "file:line: message". The archive is rebuilt when a
# file under content/ changes, appears or disappears: the glob is re-evaluated at build
# time (CONFIGURE_DEPENDS) and the file list is written to a manifest the archive depends
# on, so a removed file also triggers a rebuild.
find_program(CORVANEX_LUAC NAMES luac5.1 luac REQUIRED)

set(_content_dir ${CMAKE_SOURCE_DIR}/content)
set(_content_pak ${CMAKE_BINARY_DIR}/Resource0.pak)
set(_check_dir ${CMAKE_BINARY_DIR}/content-check)

file(GLOB_RECURSE _content_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${_content_dir}/*)
list(SORT _content_files)

set(_manifest ${CMAKE_BINARY_DIR}/content-manifest.txt)
list(JOIN _content_files "\n" _manifest_text)
file(CONFIGURE OUTPUT ${_manifest} CONTENT "${_manifest_text}\n")

set(_stamps "")
foreach(_file IN LISTS _content_files)
  if(NOT _file MATCHES "\\.lua$")
    continue()
  endif()
  file(RELATIVE_PATH _relative ${_content_dir} ${_file})
  set(_stamp ${_check_dir}/${_relative}.checked)
  add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${CORVANEX_LUAC} -p ${_file}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_file}
    COMMENT "Checking Lua syntax of content/${_relative}"
    VERBATIM)
  list(APPEND _stamps ${_stamp})
endforeach()

# The start-up videos are generated (corvanex-videogen) rather than kept in content/; the
# archive is packed from a staging folder holding content/ and the generated files.
set(_videos_dir ${CMAKE_BINARY_DIR}/content-videos)
set(_videos ${_videos_dir}/StudioLogo.bik ${_videos_dir}/logo.bik ${_videos_dir}/intro.bik)
add_custom_command(
  OUTPUT ${_videos}
  COMMAND $<TARGET_FILE:corvanex-videogen> ${_videos_dir}
  DEPENDS corvanex-videogen
  COMMENT "Generating the start-up videos"
  VERBATIM)
# Content made at build time: the demo fonts (the game's font names, our own faces) and the
# colour swatches their strings are tinted with.
set(CORVANEX_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "The TrueType font the demo fonts are rendered from (fonts-dejavu-core)")
set(_generated_dir ${CMAKE_BINARY_DIR}/generated-content)
set(_generated_files "")
foreach(_font fCenturyGothic)
  set(_outputs ${_generated_dir}/${_font}.dds ${_generated_dir}/${_font}.dat)
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND $<TARGET_FILE:corvanex-font> font ${CORVANEX_FONT_FILE} ${_generated_dir} ${_font} --pixels 28
    DEPENDS corvanex-font ${CORVANEX_FONT_FILE}
    COMMENT "Rendering the font ${_font}"
    VERBATIM)
  list(APPEND _generated_files ${_outputs})
endforeach()
foreach(_swatch colorWhiteBlue:FFD8E6FF colorYellow:FFFFDC3C)
  string(REPLACE ":" ";" _pair ${_swatch})
  list(GET _pair 0 _name)
  list(GET _pair 1 _colour)
  add_custom_command(
    OUTPUT ${_generated_dir}/${_name}.tga
    COMMAND $<TARGET_FILE:corvanex-font> swatch ${_generated_dir}/${_name}.tga ${_colour}
    DEPENDS corvanex-font
    COMMENT "Making the colour swatch ${_name}.tga"
    VERBATIM)
  list(APPEND _generated_files ${_generated_dir}/${_name}.tga)
endforeach()
set(_stage_dir ${CMAKE_BINARY_DIR}/content-stage)

add_custom_command(
  OUTPUT ${_content_pak}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${_content_dir} ${_stage_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${_videos} ${_stage_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${_generated_files} ${_stage_dir}
  COMMAND $<TARGET_FILE:corvanex-pak> pack ${_stage_dir} ${_content_pak}
  DEPENDS corvanex-pak ${_manifest} ${_content_files} ${_stamps} ${_videos} ${_generated_files}
  COMMENT "Packing content/, the generated videos and fonts into Resource0.pak"
  VERBATIM)
add_custom_target(corvanex_content ALL DEPENDS ${_content_pak})
