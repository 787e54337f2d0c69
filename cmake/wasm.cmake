# The wasm builds (em++ through emcmake): the headless runner for node and the browser
# page. Only header-only libraries come from Debian, each on an include path of its own
# (never all of /usr/include, whose headers are for the native compiler); there is no
# SQLite, so each program links a store backend of its own (web/CMakeLists.txt).

set(SALON_DEBIAN_INCLUDE "/usr/include" CACHE PATH "Where Debian's glm and nlohmann-json headers are")
set(SALON_WASM_ISYSTEM "${CMAKE_BINARY_DIR}/isystem")
file(MAKE_DIRECTORY "${SALON_WASM_ISYSTEM}")
foreach(lib glm nlohmann)
  if(NOT EXISTS "${SALON_DEBIAN_INCLUDE}/${lib}")
    message(FATAL_ERROR "${SALON_DEBIAN_INCLUDE}/${lib} is missing (./salon packages lists what to install)")
  endif()
  file(CREATE_LINK "${SALON_DEBIAN_INCLUDE}/${lib}" "${SALON_WASM_ISYSTEM}/${lib}" SYMBOLIC)
endforeach()

# The same target names as the native packages give, so the libraries link one way.
add_library(glm::glm INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(glm::glm nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${SALON_WASM_ISYSTEM}")  # imported: -isystem
find_package(Threads REQUIRED)

# Exceptions: the scene loader reports a bad file by throwing. Native wasm exceptions
# (node 20, every current browser) cost far less than emscripten's JavaScript ones.
add_compile_options(-fwasm-exceptions)
# Its libc++ 13 has only <experimental/coroutine> (platform/compat/coroutine.h), which clang 14
# accepts with a warning at every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
