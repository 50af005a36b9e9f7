# The fuzz build (HOLLIN_FUZZ): every source is compiled for libFuzzer's
# coverage feedback and with AddressSanitizer and UndefinedBehaviorSanitizer.
# Only clang ships libFuzzer; with another compiler, or a clang without its
# fuzzer runtime, the option switches itself off with one status line, so a
# configure never fails for want of it. The targets themselves are declared in
# fuzz/CMakeLists.txt.
if(HOLLIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(STATUS "fuzz: skipped, the targets need clang (the C++ compiler is ${CMAKE_CXX_COMPILER_ID})")
    set(HOLLIN_FUZZ OFF)
  else()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
    check_cxx_source_compiles([=[
      #include <cstddef>
      #include <cstdint>
      extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
    ]=] HOLLIN_HAVE_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
    if(NOT HOLLIN_HAVE_LIBFUZZER)
      message(STATUS "fuzz: skipped, ${CMAKE_CXX_COMPILER} cannot link libFuzzer (install its runtime, libclang-rt-dev)")
      set(HOLLIN_FUZZ OFF)
    endif()
  endif()
endif()

# HOLLIN_FUZZ_SANITIZERS=OFF makes the release-mode fuzz build: the same
# coverage feedback without the sanitizers, several times as many inputs a
# second; it finds what crashes, aborts or hangs, not what only a sanitizer
# sees.
option(HOLLIN_FUZZ_SANITIZERS "Build the fuzz targets with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
if(HOLLIN_FUZZ)
  if(HOLLIN_FUZZ_SANITIZERS)
    set(HOLLIN_SANITIZE ON)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link
    -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer-ignorelist.txt
    -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/coverage-ignorelist.txt)
endif()
