# Project-wide compiler settings and the helper that registers a test executable.

# Windows builds: the protections Windows offers, and output that depends only on the sources.
# ASLR (with the relocations it needs, and 64-bit address entropy where the image is 64-bit) and DEP;
# stack protection and checked string functions, linked statically (libssp.a); no link time stamp and
# no build folder in any file name compiled in, so two builds of one commit are byte-identical.
macro(velmora_windows_hardening)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>)
  # mingw-w64 fortifies only optimised code and says nothing otherwise.
  add_compile_definitions($<$<COMPILE_LANGUAGE:C,CXX>:_FORTIFY_SOURCE=2>)
  # Later maps are tried first: the build folder may lie inside the source folder.
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>
                      $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/>)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat -Wl,--enable-reloc-section
                   -Wl,--no-insert-timestamp)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  endif()
  # Archives without member time stamps or owners (ar's D), whatever the distribution's default.
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
  endforeach()
endmacro()

add_compile_options(-Wall -Wextra -Werror)
if(WIN32)
  # Windows 7 API level; Unicode off so the A functions stay the default names.
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN)
  add_link_options(-static -static-libgcc -static-libstdc++)
  velmora_windows_hardening()
endif()

set(VELMORA_TEST_RESULTS "${CMAKE_BINARY_DIR}/test-results")

# The side of the device layer an executable links: the Windows side when it asks for it,
# otherwise the simulator.
function(velmora_use_device_layer target)
  if("velmora_devio_win" IN_LIST ARGN)
    set_target_properties(${target} PROPERTIES VELMORA_DEVICE_LAYER velmora_devio_win)
  else()
    set_target_properties(${target} PROPERTIES VELMORA_DEVICE_LAYER velmora_simulator)
  endif()
endfunction()

# velmora_add_test(name SOURCES ... [LIBS ...] [THREADS] [WINDOWS_ONLY] [HOST_ONLY] [FRESH_PREFIX])
# One ctest test per executable; each writes a GoogleTest XML report that
# scripts/test sums up. THREADS marks tests that the ThreadSanitizer build runs.
# FRESH_PREFIX runs a Windows test in a throw-away copy of the Wine prefix (for
# tests that change the registry or the system's folders).
function(velmora_add_test name)
  cmake_parse_arguments(T "THREADS;WINDOWS_ONLY;HOST_ONLY;FRESH_PREFIX" "" "SOURCES;LIBS" ${ARGN})
  if(T_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  if(T_HOST_ONLY AND WIN32)
    return()
  endif()
  if(VELMORA_THREAD_TESTS_ONLY AND NOT T_THREADS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_gtest_main Threads::Threads)
  velmora_use_device_layer(${name} ${T_LIBS})
  add_test(NAME ${name}
           COMMAND ${name} --gtest_output=xml:${VELMORA_TEST_RESULTS}/${name}.xml)
  set(labels unit)
  if(T_THREADS)
    list(APPEND labels threads)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
  if(WIN32)
    # Every Windows test of this build shares one prefix inside the build tree.
    set(env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix")
    if(T_FRESH_PREFIX)
      list(APPEND env "VELMORA_FRESH_PREFIX=1")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
