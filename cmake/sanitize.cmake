# Sanitized builds of the whole tree: SANITIZE names the sanitizers, for instance
# "address,undefined" or "thread". Every report ends the program that made it, so a test that
# meets one fails. A build tree is sanitized as a whole or not at all.
set(SANITIZE "" CACHE STRING "Sanitizers for every target of this build tree, e.g. address,undefined")
if(SANITIZE)
  set(sanitize_flags -fsanitize=${SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${sanitize_flags})
  add_link_options(${sanitize_flags})
endif()
