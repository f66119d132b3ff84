# The web build (emscripten; tools/web/build.sh sets it up). The C libraries come from
# TS_WEB_PREFIX, built there from Debian's source packages; the header-only ones from
# TS_WEB_HEADERS, a folder that shows only their installed Debian headers.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "TS_WEB needs emscripten's toolchain (use tools/web/build.sh)")
endif()
foreach(_v TS_WEB_PREFIX TS_WEB_HEADERS TS_WEB_SITE)
  if(NOT ${_v})
    message(FATAL_ERROR "TS_WEB needs ${_v} (use tools/web/build.sh)")
  endif()
endforeach()

function(ts_web_lib name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(_libs)
  foreach(_l IN LISTS ARGN)
    set(_f ${TS_WEB_PREFIX}/lib/lib${_l}.a)
    if(NOT EXISTS ${_f})
      message(FATAL_ERROR "web: ${_f} missing (run tools/web/build.sh)")
    endif()
    list(APPEND _libs ${_f})
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${_libs}"
    INTERFACE_INCLUDE_DIRECTORIES "${TS_WEB_PREFIX}/include;${TS_WEB_PREFIX}/include/SDL2")
endfunction()

ts_web_lib(SDL2::SDL2 SDL2)
ts_web_lib(PkgConfig::SDL2X SDL2_image SDL2_ttf SDL2_mixer harfbuzz freetype png16 z)
ts_web_lib(box2d::box2d box2d)
ts_web_lib(SQLite::SQLite3 sqlite3)
ts_web_lib(PNG::PNG png16 z)
foreach(_t glm::glm nlohmann_json::nlohmann_json fmt::fmt Threads::Threads)
  add_library(${_t} INTERFACE IMPORTED GLOBAL)
endforeach()
set_target_properties(glm::glm nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TS_WEB_HEADERS})
# fmt in its header-only form: no library of it is built for the web.
set_target_properties(fmt::fmt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TS_WEB_HEADERS}
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
# No HTTP client library on the web (the engine says so when a request is made).
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)

# Standard headers the older C++ library of emscripten lacks.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/compat)

# The game throws and catches (parsers, the store): emscripten's exception support on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Routines hand over from one coroutine to the next by tail calls (symmetric transfer); clang 14
# needs WebAssembly's tail calls for it (every current browser has them).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)

# The game's page: tiltandsip.js, .wasm and .data (the assets and the fonts, preloaded into the
# page's file system) beside web/index.html, all in TS_WEB_SITE.
function(ts_web_site target)
  set(_fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf)
  set(_pack "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets" "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/assets/art")
  foreach(_f IN LISTS _fonts)
    if(NOT EXISTS ${_f})
      message(FATAL_ERROR "web: font ${_f} missing (tools/install.sh installs it)")
    endif()
    list(APPEND _pack "SHELL:--preload-file ${_f}@${_f}")
  endforeach()
  target_link_options(${target} PRIVATE ${_pack}
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
    -lidbfs.js -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=['FS','ccall']
    # What SDL's audio calls in the page (it resumes the audio context on the first gesture), read from a file: a
    # "$" in a link option does not reach the linker as it stands.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-deps.json -sEXPORTED_FUNCTIONS=['_main','_ts_web_back','_ts_web_state','_ts_web_point'])
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TS_WEB_SITE})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pre.js)
  # The page itself is copied on every build, not only when the game is linked again.
  add_custom_target(${target}_page
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/web/index.html ${TS_WEB_SITE}/index.html
    COMMENT "web: the page")
  add_dependencies(${target} ${target}_page)
endfunction()
