# A fuzzing build (-DTINTWELL_FUZZ=ON, clang only): the whole tree is built
# with libFuzzer's coverage and AddressSanitizer / UndefinedBehaviorSanitizer,
# so the fuzzers see into the layer and the compiler. Nothing of this reaches
# an ordinary build.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TINTWELL_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++-14 "
                      "-DCMAKE_C_COMPILER=clang-14 (Debian packages clang-14, libclang-rt-14-dev)")
endif()
set(TW_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(-fsanitize=fuzzer-no-link ${TW_FUZZ_SANITIZERS})
add_link_options(${TW_FUZZ_SANITIZERS})
