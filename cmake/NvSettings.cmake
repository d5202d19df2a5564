# Compiler settings shared by every target of the project.
add_library(nv_settings INTERFACE)
target_compile_options(nv_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
if(NV_WERROR)
  target_compile_options(nv_settings INTERFACE -Werror)
endif()
if(NV_SANITIZE)
  target_compile_options(nv_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(nv_settings INTERFACE -fsanitize=address,undefined)
endif()
if(NV_BUILD_FUZZ)
  # Every library carries coverage for libFuzzer; the fuzz targets add the driver. Without
  # AddressSanitizer ("undefined" alone) the container targets run many times faster.
  set(NV_FUZZ_SANITIZERS "address,undefined" CACHE STRING "Sanitizers of the fuzz build")
  target_compile_options(nv_settings INTERFACE -fsanitize=fuzzer-no-link,${NV_FUZZ_SANITIZERS})
  target_link_options(nv_settings INTERFACE -fsanitize=${NV_FUZZ_SANITIZERS})
endif()
# The distribution's hardening (what dpkg-buildflags gives with hardening=+all): fortified
# functions, stack protector, position-independent executables, full RELRO with immediate
# binding. Sanitizer and fuzzing builds keep their own instrumentation instead.
if(NV_HARDENING AND NOT NV_SANITIZE AND NOT NV_BUILD_FUZZ)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  target_compile_options(nv_settings INTERFACE
    -fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat -Werror=format-security)
  # Fortification needs the optimiser: only in the optimised build types.
  target_compile_definitions(nv_settings INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  target_link_options(nv_settings INTERFACE -pie -Wl,-z,relro -Wl,-z,now)
endif()
# The same sources give the same programs in whatever folders they are built: the folders are
# left out of the debug information and of the file names the code records.
target_compile_options(nv_settings INTERFACE
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
target_compile_definitions(nv_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_CONTEXTLESS_CONNECT)

# nv_library(name SOURCES ... LIBS ...): one static library per folder.
function(nv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC nv_settings ${ARG_LIBS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
