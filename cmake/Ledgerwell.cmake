# Helpers shared by every folder's CMakeLists.

# Warnings as errors on our own code (third-party headers come in as SYSTEM).
set(LEDGERWELL_WARNINGS -Wall -Wextra -Werror)
# GCC 12 at -O2 and above reports overlaps that cannot happen when std::string's operator+ is inlined
# ("accessing 9223372036854775810 or more bytes"), which would fail every optimised build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND LEDGERWELL_WARNINGS -Wno-restrict)
endif()

if(LEDGERWELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# ledgerwell_library(NAME [DEPS target...])
# A static library of every .cpp in the calling folder (not its subfolders), except a program's main.cpp.
function(ledgerwell_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${LEDGERWELL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # Nothing here yet: an interface library keeps the dependency graph whole.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The wx GUI libraries, as one interface target. Only widgets, *_ui and desktop link it.
function(ledgerwell_wx_target)
  if(NOT TARGET ledgerwell_wx)
    add_library(ledgerwell_wx INTERFACE)
    include(${wxWidgets_USE_FILE})
    target_include_directories(ledgerwell_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(ledgerwell_wx INTERFACE ${wxWidgets_DEFINITIONS} wxNO_IMPLICIT_WXSTRING_ENCODING)
    target_compile_options(ledgerwell_wx INTERFACE ${wxWidgets_CXX_FLAGS})
    target_link_libraries(ledgerwell_wx INTERFACE ${wxWidgets_LIBRARIES})
  endif()
endfunction()

# ledgerwell_program(NAME DEPS target...): the program built from main.cpp in the calling folder.
function(ledgerwell_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_compile_options(${name} PRIVATE ${LEDGERWELL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
