# Turns the SVG art sources (assets/art/<Group>/<name>.svg) into the PNG sprites the game loads
# (assets/Sprites/<Group>/<name>.png). The PNGs are committed, so a clone without rsvg-convert
# still runs. Rendering writes tracked files, so an ordinary build never does it: after editing
# an SVG, run the `art` target (cmake --build build/release --target art) and commit the PNGs.
find_program(TS_RSVG_CONVERT rsvg-convert)
file(GLOB_RECURSE _ts_art_svgs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/art/*.svg)
set(_ts_art_pngs)
if(TS_RSVG_CONVERT)
  foreach(_svg IN LISTS _ts_art_svgs)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/assets/art ${_svg})
    string(REGEX REPLACE "\\.svg$" ".png" _rel_png ${_rel})
    set(_png ${PROJECT_SOURCE_DIR}/assets/Sprites/${_rel_png})
    get_filename_component(_dir ${_png} DIRECTORY)
    add_custom_command(OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
      COMMAND ${TS_RSVG_CONVERT} --format=png -o ${_png} ${_svg}
      DEPENDS ${_svg}
      COMMENT "art: ${_rel_png}" VERBATIM)
    list(APPEND _ts_art_pngs ${_png})
  endforeach()
  add_custom_target(art DEPENDS ${_ts_art_pngs})
else()
  message(STATUS "rsvg-convert not found: using the committed sprites in assets/Sprites")
  add_custom_target(art)
endif()
