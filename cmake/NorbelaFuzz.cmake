# libFuzzer targets with AddressSanitizer and UndefinedBehaviorSanitizer. They need clang with its
# fuzzer runtime (Debian's clang package); the rest of the build keeps its own compiler, so each target
# is compiled by clang directly from its sources. Without that runtime the targets are skipped and the
# rest of the build is unchanged.
#
# norbela_fuzz_target(NAME <name> SOURCES <files...> [INCLUDES <dirs...>] [LIBRARIES <linker args...>]
#                     SEEDS <folder> MAX_LEN <bytes> RUNS <count>)
#   builds norbela-<name>-fuzzer and adds the ctest "<name>-fuzz" (label unit): a bounded number of inputs
#   from a copy of the seeds, so that the corpus the fuzzer grows stays in the build tree. LIBRARIES are
#   passed to the linker as they stand (-lexpat...). bench/fuzz/run.sh runs the same binaries longer.

find_program(NORBELA_CLANGXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
option(NORBELA_FUZZ "Build and run the fuzzers when clang is present" ON)

set(NORBELA_FUZZ_AVAILABLE OFF)
if(NORBELA_FUZZ AND NORBELA_CLANGXX)
  set(fuzz_probe "${CMAKE_BINARY_DIR}/fuzz_probe.cpp")
  file(WRITE "${fuzz_probe}"
       "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(COMMAND "${NORBELA_CLANGXX}" -fsanitize=fuzzer,address "${fuzz_probe}" -o "${CMAKE_BINARY_DIR}/fuzz_probe"
                  RESULT_VARIABLE fuzz_probe_result OUTPUT_QUIET ERROR_QUIET)
  if(fuzz_probe_result EQUAL 0)
    set(NORBELA_FUZZ_AVAILABLE ON)
  else()
    message(STATUS "clang has no fuzzer runtime: the fuzzers are not built")
  endif()
endif()

function(norbela_fuzz_target)
  cmake_parse_arguments(PARSE_ARGV 0 F "" "NAME;SEEDS;MAX_LEN;RUNS" "SOURCES;INCLUDES;LIBRARIES")
  if(NOT NORBELA_FUZZ_AVAILABLE)
    return()
  endif()
  foreach(required NAME SOURCES SEEDS MAX_LEN RUNS)
    if(NOT F_${required})
      message(FATAL_ERROR "norbela_fuzz_target: ${required} missing")
    endif()
  endforeach()
  set(bin "${CMAKE_CURRENT_BINARY_DIR}/norbela-${F_NAME}-fuzzer")
  set(includes)
  foreach(dir IN LISTS F_INCLUDES)
    list(APPEND includes -I "${dir}")
  endforeach()
  # Headers next to the sources count as dependencies too.
  set(depends ${F_SOURCES})
  foreach(source IN LISTS F_SOURCES)
    get_filename_component(dir "${source}" DIRECTORY)
    file(GLOB headers "${dir}/*.hpp")
    list(APPEND depends ${headers})
  endforeach()
  list(REMOVE_DUPLICATES depends)
  add_custom_command(
    OUTPUT "${bin}"
    COMMAND "${NORBELA_CLANGXX}" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            ${includes} ${F_SOURCES} ${F_LIBRARIES} -o "${bin}"
    DEPENDS ${depends}
    COMMENT "Building the ${F_NAME} fuzzer with clang"
    VERBATIM)
  add_custom_target(norbela-${F_NAME}-fuzz ALL DEPENDS "${bin}")
  set(corpus "fuzz-corpus-${F_NAME}")
  add_test(NAME ${F_NAME}-fuzz
           COMMAND ${CMAKE_COMMAND} -E chdir "${CMAKE_CURRENT_BINARY_DIR}" sh -c
                   "rm -rf '${corpus}' && cp -r '${F_SEEDS}' '${corpus}' && '${bin}' -runs=${F_RUNS} -max_len=${F_MAX_LEN} -timeout=10 -rss_limit_mb=2048 '${corpus}'")
  set_tests_properties(${F_NAME}-fuzz PROPERTIES LABELS unit TIMEOUT 120)
  # Read by bench/fuzz/run.sh: one file per target: its binary, seeds folder and max_len, one a line.
  file(WRITE "${CMAKE_BINARY_DIR}/fuzz-targets/${F_NAME}" "${bin}\n${F_SEEDS}\n${F_MAX_LEN}\n")
endfunction()
