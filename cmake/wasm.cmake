# The page's WebAssembly module: the core plus its bindings (src/main).
file(GLOB TIVRA_MAIN_SOURCES CONFIGURE_DEPENDS src/main/*.cpp)
add_executable(tivra ${TIVRA_MAIN_SOURCES})
target_link_libraries(tivra PRIVATE tivra_core)
set_target_properties(tivra PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(tivra PRIVATE
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createTivra
  -sENVIRONMENT=web,node -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  # the heap grows by at most 2 MiB past what is asked for: little room reserved and never used
  -sMEMORY_GROWTH_GEOMETRIC_CAP=2097152
  -sFILESYSTEM=0
  -sEXPORTED_FUNCTIONS=_malloc,_free,_tivra_call,_tivra_call_length,_tivra_file_buffer
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,HEAPU8,HEAP8
  -O2)
target_compile_options(tivra_core PRIVATE -O2)
target_compile_options(tivra_deps INTERFACE -Wno-ambiguous-reversed-operator)
# C++ exceptions as WebAssembly exceptions: a failure inside one call (memory running out included)
# is caught at the module's entry points instead of aborting the module.
target_compile_options(tivra_core PUBLIC -fwasm-exceptions)
target_link_options(tivra PRIVATE -fwasm-exceptions)
