# The sanitizer build (scripts/test builds it in build-asan): AddressSanitizer and
# UndefinedBehaviorSanitizer over everything compiled, every report fatal, leaks included. With clang
# the objects also carry libFuzzer's coverage, so the fuzz targets of tests/fuzz/ link against them.
option(TIVRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (and the fuzz targets with clang)" OFF)
if(TIVRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Tests that time themselves allow for the slower instrumented code.
  add_compile_definitions(TIVRA_SANITIZE)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # One check left out for one library header: see sanitize_ignore.txt.
    add_compile_options(-fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitize_ignore.txt -fsanitize=fuzzer-no-link)
    set(TIVRA_FUZZ ON)
  endif()
endif()
