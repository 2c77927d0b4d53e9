# Script bundles run by kiv-js and files embedded in a library at build time.

find_program(KIV_ESBUILD esbuild
  HINTS ${PROJECT_SOURCE_DIR}/node_modules/.bin
  NO_DEFAULT_PATH)
if(NOT KIV_ESBUILD)
  message(FATAL_ERROR "esbuild not found in node_modules/.bin: run scripts/setup")
endif()

# kiv_js_bundle(OUTPUT <file.js> ENTRY <entry.js> GLOBAL <name> [DEPENDS ...])
# One self-contained script defining the global <name>, bundled by esbuild.
# JSON imports come in as text, so a bundle parses them only when it uses them.
function(kiv_js_bundle)
  cmake_parse_arguments(ARG "" "OUTPUT;ENTRY;GLOBAL" "DEPENDS" ${ARGN})
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${KIV_ESBUILD} ${ARG_ENTRY} --bundle --format=iife --global-name=${ARG_GLOBAL}
            --target=es2020 --minify --charset=ascii --loader:.json=text --log-level=warning
            --outfile=${ARG_OUTPUT}
    DEPENDS ${ARG_ENTRY} ${ARG_DEPENDS} ${PROJECT_SOURCE_DIR}/package-lock.json
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Bundling ${ARG_GLOBAL}"
    VERBATIM)
endfunction()

# kiv_embed_file(<target> NAME <identifier> FILE <path>)
# Adds to <target> the function
#   std::span<const std::uint8_t> kiv::js::embedded::<identifier>();
# returning the file's bytes, followed in memory by one NUL byte that the span
# does not count (so a text file can be handed to C APIs as is). The bytes are
# pulled in by the assembler's .incbin: no huge array for the compiler to parse.
function(kiv_embed_file target)
  cmake_parse_arguments(ARG "" "NAME;FILE" "" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${ARG_NAME}.cpp)
  set(KIV_EMBED_NAME ${ARG_NAME})
  set(KIV_EMBED_FILE ${ARG_FILE})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed.cpp.in ${out} @ONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${ARG_FILE})
  target_sources(${target} PRIVATE ${out})
endfunction()
