# Precompiled headers, with clang: the Qt, standard and test headers that nearly every file
# includes are parsed once per build instead of once per file, which takes about half of the
# compile time away. One header serves the libraries and programs, another the test programs:
# each group compiles with one set of flags (Qt makes them position-independent), and clang
# refuses a header made with other flags instead of building wrong code. Only outside headers go
# in, so the layers still see only what they include.
#
# Test code is compiled without optimisation: what it checks are the libraries, built as they
# ship, and optimising the test programs took half of each build's compile time.
#
# ccache caches both the header and the files that use it, in any folder, when its sloppiness
# takes in pch_defines and time_macros (the build scripts set that) and the header carries no
# time stamp.

option(TOLVEX_PCH "Precompile the common outside headers (clang)" ON)
if(NOT TOLVEX_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  function(tolvex_use_pch)
  endfunction()
  return()
endif()

add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
# The header and its use named by driver options, whose paths ccache makes relative to the tree
# (the compiler's own options keep them absolute, so no other folder would hit). The extension is
# not ".pch": the driver would take "<header>.pch" for the header itself while making it anew.
# The header holds the files it was made from: one that ccache hands to another folder must not
# need the folder it was made in, which may be gone.
set(CMAKE_PCH_EXTENSION .clangpch)
set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include-pch <PCH_FILE>)
set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH
  -Xclang -emit-pch -Xclang -fmodules-embed-all-files -include <PCH_HEADER> -x c++-header)

set(TOLVEX_PCH_HEADERS
  <QApplication> <QByteArray> <QDir> <QFile> <QFileInfo> <QGridLayout> <QHBoxLayout> <QImage>
  <QKeyEvent> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QString> <QStringList>
  <QVBoxLayout> <QWidget>
  <algorithm> <cmath> <functional> <map> <memory> <vector>)

file(WRITE ${CMAKE_BINARY_DIR}/pch/pch.cpp "")
add_library(tolvex_pch OBJECT ${CMAKE_BINARY_DIR}/pch/pch.cpp)
target_link_libraries(tolvex_pch PRIVATE Qt6::Widgets)
target_precompile_headers(tolvex_pch PRIVATE ${TOLVEX_PCH_HEADERS})

add_library(tolvex_pch_test OBJECT ${CMAKE_BINARY_DIR}/pch/pch.cpp)
target_link_libraries(tolvex_pch_test PRIVATE Qt6::Widgets GTest::gtest)
target_precompile_headers(tolvex_pch_test PRIVATE ${TOLVEX_PCH_HEADERS} <gtest/gtest.h>)
set(TOLVEX_TEST_COMPILE_OPTIONS -O0)
# The checking build's reports take file and line from the libraries' line tables; a report in
# the test programs' own code still names its functions, and a quarter of their compile goes.
if(TOLVEX_SANITIZE)
  list(APPEND TOLVEX_TEST_COMPILE_OPTIONS -g0)
endif()
target_compile_options(tolvex_pch_test PRIVATE ${TOLVEX_TEST_COMPILE_OPTIONS})

# Gives every C++ target under dir one of the two headers: the test programs (those linking
# GoogleTest or the test support) the one with GoogleTest in it, and its flags.
function(tolvex_use_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(t MATCHES "^tolvex_pch" OR NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs MATCHES "GTest::|testsupport")
      target_precompile_headers(${t} REUSE_FROM tolvex_pch_test)
      target_compile_options(${t} PRIVATE ${TOLVEX_TEST_COMPILE_OPTIONS})
    else()
      target_precompile_headers(${t} REUSE_FROM tolvex_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tolvex_use_pch(${sub})
  endforeach()
endfunction()
