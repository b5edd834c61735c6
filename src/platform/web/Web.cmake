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

# Every source the page builds, named: a file added to platform/sdl stays on the desktop until
# it is listed here. From platform/sdl, the window, input, renderer, text and sounds; the
# desktop's own entry point, librsvg pictures and controller rumble stay on the desktop. The game
# pads come through SDL's reading of the page's Gamepad API.
set(WEB_SOURCES)
foreach(f ArtCache Audio GameScene Pads Painter TextCache Window)
  list(APPEND WEB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/sdl/${f}.cpp)
endforeach()
# From platform/app, what both front ends share and has no SDL: the command line, the built-in
# levels and the choice of a big picture's crop.
foreach(f ArtCrop BuiltinLevels LaunchOptions)
  list(APPEND WEB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/app/${f}.cpp)
endforeach()
# The page's own: its entry point, the player's folder, the preferences in IndexedDB, the
# canvas's SVG rasterizer, vibration, the clipboard and files, the level codes' share sheet, the
# remote configuration through fetch() and the live region the announcer speaks through.
foreach(f main DataFolder IndexedDbPreferenceStore LevelSharingWeb PageAnnouncer RemoteFetcher SvgPictureCanvas Vibration WebClipboard)
  list(APPEND WEB_SOURCES ${web_dir}/${f}.cpp)
endforeach()
# The remote configuration, read through the page's fetch() (RemoteFetcher.cpp) in place of
# the desktop's worker thread and sockets.
foreach(f LocalRemoteConfig RemoteAddress RemoteConfigService)
  list(APPEND WEB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/remote/${f}.cpp)
endforeach()

add_executable(sawdust_web ${WEB_SOURCES})
set_target_properties(sawdust_web PROPERTIES OUTPUT_NAME sawdust SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${SAWDUST_WEB_SITE})
target_link_libraries(sawdust_web PRIVATE sawdust_game sawdust_web_assets
  SDL2::SDL2-static SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static SDL2_mixer::SDL2_mixer-static
  Freetype::Freetype)
target_compile_definitions(sawdust_web PRIVATE SAWDUST_FONT_DIR="/fonts" SAWDUST_FALLBACK_FONT="/fonts/DroidSansFallbackFull.ttf"
  SAWDUST_AUDIO_DIR="/assets/audio")

# The faces the text cache opens (DejaVu Sans in two weights and the fallback for what it
# lacks), preloaded beside the assets, cut down to the characters the game's texts use
# (tools/fontsubset.py, which first checks every screen template's, level name's and the code's
# texts against the lists in charsets/ and stops the build on a character no list has, and adds
# every character of the string tables in assets/lang/, stopping on one no face has): 5.5 MB of
# whole faces become about 70 KB.
find_program(SAWDUST_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(font_stage ${PROJECT_BINARY_DIR}/web-fonts)
file(GLOB charsets CONFIGURE_DEPENDS ${web_dir}/charsets/*.txt)
file(GLOB_RECURSE font_texts CONFIGURE_DEPENDS ${SAWDUST_ASSET_DIR}/screens/*.json ${SAWDUST_ASSET_DIR}/levels/*.json
  ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
set(faces /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf)
set(cut_faces)
foreach(face ${faces})
  get_filename_component(face_name ${face} NAME)
  list(APPEND cut_faces ${font_stage}/${face_name})
endforeach()
file(GLOB string_tables CONFIGURE_DEPENDS ${SAWDUST_ASSET_DIR}/lang/*.json)
set(table_args)
if(string_tables)
  set(table_args --tables ${SAWDUST_ASSET_DIR}/lang)
endif()
add_custom_command(OUTPUT ${cut_faces}
  COMMAND ${SAWDUST_DEBIAN_PYTHON} ${PROJECT_SOURCE_DIR}/tools/fontsubset.py --charset ${charsets}
    --screens ${SAWDUST_ASSET_DIR}/screens --levels ${SAWDUST_ASSET_DIR}/levels --code ${CMAKE_CURRENT_SOURCE_DIR}
    ${table_args} --out ${font_stage} ${faces}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/fontsubset.py ${charsets} ${font_texts} ${string_tables} ${faces}
  COMMENT "Checking the texts' characters and cutting the fonts to them")
add_custom_target(sawdust_web_fonts DEPENDS ${cut_faces})
add_dependencies(sawdust_web sawdust_web_fonts)
set_property(TARGET sawdust_web APPEND PROPERTY LINK_DEPENDS ${cut_faces})

# Built for size: the page downloads every byte of it. tools/web.sh compiles the game's
# libraries with -Oz too; at the link it runs binaryen's wasm-opt for size.
target_compile_options(sawdust_web PRIVATE -Oz)
target_link_options(sawdust_web PRIVATE
  -Oz
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  --pre-js ${web_dir}/prelude.js
  --js-library ${web_dir}/library.js
  "SHELL:--preload-file ${SAWDUST_ASSET_DIR}@/assets"
  "SHELL:--exclude-file *.md"
  "SHELL:--preload-file ${font_stage}@/fonts")
# The sounds are not in sawdust.data: the first frame plays none, so they come in a file of
# their own (sawdust-sounds.pack) that the page fetches once that frame is drawn.
if(NOT SAWDUST_WEB_AUDIO AND NOT SAWDUST_WEB_UNIT_TESTS)
  message(WARNING "SAWDUST_WEB_AUDIO is not set: the browser build has no sounds")
endif()
set_property(TARGET sawdust_web APPEND PROPERTY LINK_DEPENDS ${web_dir}/prelude.js ${web_dir}/library.js)

# The page around the game: the icons drawn from the desktop's own art, the page and its
# service worker with the build's version written in, every file that is not a picture also
# precompressed (brotli and gzip) for a server that sends them so (finish_site.mjs).
find_program(SAWDUST_NODE NAMES node nodejs REQUIRED)
find_program(SAWDUST_RSVG rsvg-convert REQUIRED)
set(icon_outputs)
foreach(icon icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png)
  list(APPEND icon_outputs ${SAWDUST_WEB_SITE}/${icon})
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
  COMMAND ${SAWDUST_NODE} ${web_dir}/icons.mjs ${SAWDUST_RSVG} ${PROJECT_SOURCE_DIR}/packaging/sawdust.svg ${SAWDUST_WEB_SITE}
  DEPENDS ${web_dir}/icons.mjs ${PROJECT_SOURCE_DIR}/packaging/sawdust.svg
  COMMENT "Drawing the icons")
set(site_outputs)
foreach(f manifest.webmanifest screenshot.png)
  add_custom_command(OUTPUT ${SAWDUST_WEB_SITE}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${web_dir}/site/${f} ${SAWDUST_WEB_SITE}/${f}
    DEPENDS ${web_dir}/site/${f})
  list(APPEND site_outputs ${SAWDUST_WEB_SITE}/${f})
endforeach()
add_custom_command(OUTPUT ${SAWDUST_WEB_SITE}/icon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/sawdust.svg ${SAWDUST_WEB_SITE}/icon.svg
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/sawdust.svg)
if(SAWDUST_WEB_AUDIO)
  add_custom_command(OUTPUT ${SAWDUST_WEB_SITE}/sawdust-sounds.pack
    COMMAND ${SAWDUST_NODE} ${web_dir}/pack_sounds.mjs ${SAWDUST_WEB_AUDIO} ${SAWDUST_WEB_SITE}/sawdust-sounds.pack
    DEPENDS ${web_dir}/pack_sounds.mjs ${SAWDUST_WEB_AUDIO}/rendered.stamp
    COMMENT "Packing the sounds the page fetches after the first frame")
  list(APPEND site_outputs ${SAWDUST_WEB_SITE}/sawdust-sounds.pack)
endif()
add_custom_target(sawdust_site ALL
  DEPENDS ${site_outputs} ${icon_outputs} ${SAWDUST_WEB_SITE}/icon.svg
  COMMAND ${SAWDUST_NODE} ${web_dir}/finish_site.mjs ${web_dir}/site ${SAWDUST_WEB_SITE}
  WORKING_DIRECTORY ${SAWDUST_WEB_SITE}
  COMMENT "Naming the build by its contents and compressing the site")
add_dependencies(sawdust_site sawdust_web)
