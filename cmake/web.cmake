# The web build (emscripten): the same engine, game and player as a page, build/web/site/.
# TB_WEB_LIBS: the folders scripts/web_libs.sh prints, SDL2, Bullet, SQLite and FreeType built from
# Debian's sources (each holds include/ and lib/).
list(LENGTH TB_WEB_LIBS n)
if(NOT n EQUAL 4)
  message(FATAL_ERROR "TB_WEB_LIBS needs the four library folders of scripts/web_libs.sh; run scripts/web.sh")
endif()
list(GET TB_WEB_LIBS 0 sdl2)
list(GET TB_WEB_LIBS 1 bullet)
list(GET TB_WEB_LIBS 2 sqlite)
list(GET TB_WEB_LIBS 3 freetype)

# Debian's header-only libraries, without the rest of /usr/include (the system's C library there
# is not emscripten's).
set(headers ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${headers})
foreach(dir nlohmann CLI stb)
  file(CREATE_LINK /usr/include/${dir} ${headers}/${dir} SYMBOLIC)
endforeach()

# Component types register themselves from static initialisers, so the layers link whole (wasm-ld
# knows the flag; CMake does not know it does).
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Wasm's own exceptions: the command line parser and JSON reader throw; no cost where nothing does.
# WebAssembly's 128-bit SIMD for the vectoriser, as the libraries have (scripts/web_libs.sh).
add_compile_options(-fwasm-exceptions -msimd128 "SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/web_compat.h")
add_link_options(-fwasm-exceptions -msimd128)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
file(GLOB APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(TRANSFORM TB_DESKTOP_ONLY PREPEND ${CMAKE_SOURCE_DIR}/)
list(REMOVE_ITEM ENGINE_SOURCES ${TB_DESKTOP_ONLY})
list(REMOVE_ITEM APP_SOURCES ${TB_DESKTOP_ONLY})

add_library(engine STATIC ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(engine SYSTEM PUBLIC ${headers})
target_include_directories(engine SYSTEM PRIVATE ${headers}/stb ${sdl2}/include/SDL2 ${bullet}/include/bullet
                           ${sqlite}/include ${freetype}/include/freetype2)
target_compile_options(engine PRIVATE ${TB_WARNINGS})
target_link_libraries(engine PRIVATE ${sdl2}/lib/libSDL2.a ${bullet}/lib/libBulletDynamics.a
                      ${bullet}/lib/libBulletCollision.a ${bullet}/lib/libLinearMath.a ${sqlite}/lib/libsqlite3.a
                      ${freetype}/lib/libfreetype.a)
add_library(game STATIC ${GAME_SOURCES})
target_compile_options(game PRIVATE ${TB_WARNINGS})
target_link_libraries(game PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,engine>")

# The browser's main loop starts by throwing out of main (emscripten's simulated endless loop), while
# the player's state stays on the stack for the frame callbacks. Wasm exceptions would run the
# destructors of that state on the way out, so the two files between main and the loop build
# without exception handling: nothing is cleaned up as the throw passes (they throw nothing).
set_source_files_properties(app/main.cpp app/player.cpp PROPERTIES COMPILE_OPTIONS -fno-exceptions)

set(site ${CMAKE_BINARY_DIR}/site)
add_executable(tossbrawl ${APP_SOURCES})
target_compile_options(tossbrawl PRIVATE ${TB_WARNINGS})
target_compile_definitions(tossbrawl PRIVATE TB_SOURCE_CONTENT_DIR="/content")
target_link_libraries(tossbrawl PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,game>" "$<LINK_LIBRARY:WHOLE_ARCHIVE,engine>")
target_link_options(tossbrawl PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sMINIFY_HTML=0 # Debian has no html-minifier-terser
  # What SDL's Web Audio backend calls: the audio context resumes at the first touch, click or key.
  # (A file, as the names start with a dollar sign that no escaping carries through CMake and ninja.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_funcs.json
  "-sEXPORTED_RUNTIME_METHODS=['FS']"
  --preload-file ${CMAKE_SOURCE_DIR}/content@/content
  --js-library ${CMAKE_SOURCE_DIR}/web/library_tossbrawl.js
  --pre-js ${CMAKE_SOURCE_DIR}/web/pre.js
  --shell-file ${CMAKE_SOURCE_DIR}/web/shell.html)
set_target_properties(tossbrawl PROPERTIES OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${site}
                      LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js;${CMAKE_SOURCE_DIR}/web/shell.html;${CMAKE_SOURCE_DIR}/web/library_tossbrawl.js")
# The content is packed with the page: a change there links again.
file(GLOB_RECURSE CONTENT_FILES CONFIGURE_DEPENDS content/*)
set_property(TARGET tossbrawl APPEND PROPERTY LINK_DEPENDS ${CONTENT_FILES})
