# -DTW_SANITIZE=ON: the whole tree under AddressSanitizer, UndefinedBehavior-
# Sanitizer and the leak checker, any finding fatal. The program ends with
# _exit, which the leak checker never sees; TW_LEAK_CHECK_AT_EXIT has it look
# just before.
option(TW_SANITIZE "Build with ASan, UBSan and leak checking" OFF)
if(TW_SANITIZE)
  set(TW_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${TW_SANITIZE_FLAGS})
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(TW_LEAK_CHECK_AT_EXIT)
endif()
