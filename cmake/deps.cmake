# tivra_deps: RapidJSON, PCRE2 (16-bit code units), utf8proc and double-conversion.
add_library(tivra_deps INTERFACE)
target_compile_definitions(tivra_deps INTERFACE RAPIDJSON_HAS_STDSTRING=1 PCRE2_CODE_UNIT_WIDTH=16)

if(NOT EMSCRIPTEN)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PCRE2_16 REQUIRED IMPORTED_TARGET libpcre2-16)
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
  find_package(double-conversion REQUIRED)
  find_path(RAPIDJSON_INCLUDE rapidjson/document.h REQUIRED)
  target_include_directories(tivra_deps INTERFACE ${RAPIDJSON_INCLUDE})
  target_link_libraries(tivra_deps INTERFACE PkgConfig::PCRE2_16 PkgConfig::UTF8PROC
    double-conversion::double-conversion)
  return()
endif()

# Emscripten: compile Debian's sources (fetched by scripts/setup with apt-get source).
set(TIVRA_DEPS_SRC "$ENV{HOME}/.cache/tivra-deps" CACHE PATH "Debian source packages")
if(DEFINED ENV{TIVRA_DEPS_SRC})
  set(TIVRA_DEPS_SRC "$ENV{TIVRA_DEPS_SRC}")
endif()
file(GLOB PCRE2_DIR LIST_DIRECTORIES true "${TIVRA_DEPS_SRC}/pcre2-*")
file(GLOB UTF8PROC_DIR LIST_DIRECTORIES true "${TIVRA_DEPS_SRC}/utf8proc-*")
file(GLOB DCONV_DIR LIST_DIRECTORIES true "${TIVRA_DEPS_SRC}/double-conversion-*")
list(FILTER PCRE2_DIR INCLUDE REGEX "/pcre2-[0-9.]+$")
list(FILTER UTF8PROC_DIR INCLUDE REGEX "/utf8proc-[0-9.]+$")
list(FILTER DCONV_DIR INCLUDE REGEX "/double-conversion-[0-9.]+$")
foreach(d PCRE2_DIR UTF8PROC_DIR DCONV_DIR)
  if(NOT ${d})
    message(FATAL_ERROR "${d} not found under ${TIVRA_DEPS_SRC}: run scripts/setup")
  endif()
endforeach()

# PCRE2, 16-bit, no JIT.
set(_p ${PCRE2_DIR}/src)
set(_pgen ${CMAKE_BINARY_DIR}/pcre2-gen)
configure_file(${_p}/pcre2.h.generic ${_pgen}/pcre2.h COPYONLY)
configure_file(${_p}/pcre2_chartables.c.dist ${_pgen}/pcre2_chartables.c COPYONLY)
# Written only when it changes, so a new configure does not rebuild the library.
file(CONFIGURE OUTPUT ${_pgen}/config.h CONTENT "#define HAVE_STDINT_H 1\n#define HAVE_INTTYPES_H 1\n#define HAVE_MEMMOVE 1\n#define HAVE_STRERROR 1\n#define SUPPORT_UNICODE 1\n#define SUPPORT_PCRE2_16 1\n#define LINK_SIZE 2\n#define MATCH_LIMIT 10000000\n#define MATCH_LIMIT_DEPTH MATCH_LIMIT\n#define HEAP_LIMIT 20000000\n#define MAX_NAME_SIZE 32\n#define MAX_NAME_COUNT 10000\n#define NEWLINE_DEFAULT 2\n#define PARENS_NEST_LIMIT 250\n#define PCRE2GREP_BUFSIZE 20480\n#define PCRE2GREP_MAX_BUFSIZE 1048576\n#define MAX_VARLOOKBEHIND 255\n")
set(_pcre2_names auto_possess compile config context convert dfa_match error extuni find_bracket
  jit_compile maketables match match_data newline ord2utf pattern_info script_run serialize string_utils
  study substitute substring tables ucd valid_utf xclass)
set(_pcre2_srcs ${_pgen}/pcre2_chartables.c)
foreach(n ${_pcre2_names})
  if(EXISTS ${_p}/pcre2_${n}.c)
    list(APPEND _pcre2_srcs ${_p}/pcre2_${n}.c)
  endif()
endforeach()
add_library(pcre2_16 STATIC ${_pcre2_srcs})
target_compile_definitions(pcre2_16 PUBLIC PCRE2_CODE_UNIT_WIDTH=16 PCRE2_STATIC HAVE_CONFIG_H)
target_include_directories(pcre2_16 PUBLIC ${_pgen} PRIVATE ${_p})

# utf8proc
add_library(utf8proc_wasm STATIC ${UTF8PROC_DIR}/utf8proc.c)
target_compile_definitions(utf8proc_wasm PUBLIC UTF8PROC_STATIC)
target_include_directories(utf8proc_wasm PUBLIC ${UTF8PROC_DIR})

# double-conversion
file(GLOB _dc_srcs ${DCONV_DIR}/double-conversion/*.cc)
add_library(dconv_wasm STATIC ${_dc_srcs})
target_include_directories(dconv_wasm PUBLIC ${DCONV_DIR})

# RapidJSON through an include folder of its own.
set(_rj ${CMAKE_BINARY_DIR}/inc-rapidjson)
if(NOT EXISTS ${_rj}/rapidjson)
  file(MAKE_DIRECTORY ${_rj})
  file(CREATE_LINK /usr/include/rapidjson ${_rj}/rapidjson SYMBOLIC)
endif()
target_include_directories(tivra_deps INTERFACE ${_rj})
target_link_libraries(tivra_deps INTERFACE pcre2_16 utf8proc_wasm dconv_wasm)
