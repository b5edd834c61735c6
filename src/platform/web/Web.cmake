# The browser build (tools/web.sh): the desktop's window, input, renderer and text from
# platform/sdl on the page's canvas, with the browser's SVG rasterizer and an IndexedDB store in
# place of librsvg and SQLite. SDL2 and its libraries come from the prefix tools/web.sh builds.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
# SDL2_image's static package asks for libjpeg and libpng even when its stb backend, built in,
# decodes both; empty stand-ins satisfy it.
foreach(dep JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${dep})
    add_library(${dep} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(Freetype REQUIRED)

set(SAWDUST_WEB_SITE "${PROJECT_BINARY_DIR}/site" CACHE PATH "Where the page and the build go")
# The synthesizer is a program of the machine that builds, so the sounds come from the desktop
# build (tools/web.sh renders them there first).
set(SAWDUST_WEB_AUDIO "" CACHE PATH "The rendered sounds and music (a desktop build's audio folder)")
set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/platform/web)

# The level loader reports damaged files through exceptions; emscripten turns them off by default.
target_compile_options(sawdust_engine PUBLIC -fexceptions)
target_link_options(sawdust_engine PUBLIC -fexceptions)

# Where the assets are: preloaded into the page's file system at /assets.
# The event log's line format too: the page writes its events to the console in it. Files
# (level files, screen templates) are read as on the desktop, refusing what is not a file.
add_library(sawdust_web_assets STATIC ${CMAKE_CURRENT_SOURCE_DIR}/platform/store/AssetDir.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/store/EventLine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/store/LevelFiles.cpp)
target_include_directories(sawdust_web_assets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(sawdust_web_assets PUBLIC sawdust_game sawdust_files)
target_compile_definitions(sawdust_web_assets PRIVATE SAWDUST_BUILD_ASSET_DIR="/assets" SAWDUST_BIN_TO_ASSETS="")

file(GLOB SDL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/sdl/*.cpp)
# The desktop's own entry point, librsvg pictures and controller rumble stay on the desktop.
list(REMOVE_ITEM SDL_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/sdl/main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/sdl/SvgPictureRsvg.cpp ${CMAKE_CURRENT_SOURCE_DIR}/platform/sdl/Rumble.cpp)
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${web_dir}/*.cpp)
# The remote configuration, read through the page's fetch() (RemoteFetcher.cpp) in place of
# the desktop's worker thread and sockets.
foreach(f LocalRemoteConfig RemoteAddress RemoteConfigService)
  list(APPEND WEB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/remote/${f}.cpp)
endforeach()

add_executable(sawdust_web ${SDL_SOURCES} ${WEB_SOURCES})
set_target_properties(sawdust_web PROPERTIES OUTPUT_NAME sawdust SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${SAWDUST_WEB_SITE})
target_link_libraries(sawdust_web PRIVATE sawdust_game sawdust_web_assets
  SDL2::SDL2-static SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static SDL2_mixer::SDL2_mixer-static
  Freetype::Freetype)
target_compile_definitions(sawdust_web PRIVATE SAWDUST_FONT_DIR="/fonts" SAWDUST_AUDIO_DIR="/assets/audio")

# The two faces the text cache opens, preloaded beside the assets.
set(font_stage ${PROJECT_BINARY_DIR}/web-fonts)
file(MAKE_DIRECTORY ${font_stage})
foreach(face DejaVuSans.ttf DejaVuSans-Bold.ttf)
  configure_file(/usr/share/fonts/truetype/dejavu/${face} ${font_stage}/${face} COPYONLY)
endforeach()

target_link_options(sawdust_web PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  --pre-js ${web_dir}/prelude.js
  --js-library ${web_dir}/library.js
  "SHELL:--preload-file ${SAWDUST_ASSET_DIR}@/assets"
  "SHELL:--exclude-file *.md"
  "SHELL:--preload-file ${font_stage}@/fonts")
if(SAWDUST_WEB_AUDIO)
  target_link_options(sawdust_web PRIVATE "SHELL:--preload-file ${SAWDUST_WEB_AUDIO}@/assets/audio"
    "SHELL:--exclude-file *.stamp")
  set_property(TARGET sawdust_web APPEND PROPERTY LINK_DEPENDS ${SAWDUST_WEB_AUDIO}/rendered.stamp)
elseif(NOT SAWDUST_WEB_UNIT_TESTS)
  message(WARNING "SAWDUST_WEB_AUDIO is not set: the browser build has no sounds")
endif()
set_property(TARGET sawdust_web APPEND PROPERTY LINK_DEPENDS ${web_dir}/prelude.js ${web_dir}/library.js)

# The page around the game: copied beside it, the large files also precompressed so a server
# that can send gzip does.
set(site_files index.html sw.js manifest.webmanifest)
set(site_outputs)
foreach(f ${site_files})
  add_custom_command(OUTPUT ${SAWDUST_WEB_SITE}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${web_dir}/site/${f} ${SAWDUST_WEB_SITE}/${f}
    DEPENDS ${web_dir}/site/${f})
  list(APPEND site_outputs ${SAWDUST_WEB_SITE}/${f})
endforeach()
add_custom_command(OUTPUT ${SAWDUST_WEB_SITE}/icon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/sawdust.svg ${SAWDUST_WEB_SITE}/icon.svg
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/sawdust.svg)
add_custom_target(sawdust_site ALL
  DEPENDS ${site_outputs} ${SAWDUST_WEB_SITE}/icon.svg
  COMMAND gzip -9 -k -f sawdust.wasm sawdust.js sawdust.data
  WORKING_DIRECTORY ${SAWDUST_WEB_SITE}
  COMMENT "Compressing the site")
add_dependencies(sawdust_site sawdust_web)
