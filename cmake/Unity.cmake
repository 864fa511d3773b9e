# Batched compiles: a target's .cpp files are compiled in batches, each batch one file that
# includes them, so the headers and templates they share are read, instantiated and optimised
# once per batch instead of once per file.
#
# CMake's own unity build names the files it includes by absolute paths, and ccache hashes a file's
# text as it is: a build of the same sources in another folder (a fresh clone, CI) would miss the
# cache. These batches name their files relative to the batch, and the batch lies in the build
# folder at the same depth in any clone, so its text is the same everywhere.
#
# A file that clashes with another on a file-local name has SKIP_UNITY_BUILD_INCLUSION set and is
# compiled alone, as is a file that two targets of one folder list (its properties are the
# folder's, not the target's). UNITY_BUILD_BATCH_SIZE on a target sets its batch size.

option(TOLVEX_UNITY "Compile each target's .cpp files in batches" ON)
set(TOLVEX_UNITY_BATCH_SIZE 8 CACHE STRING "The number of .cpp files in a batch")

# The .cpp files of target t that go into its batches.
function(tolvex_unity_files t shared out)
  get_target_property(sources ${t} SOURCES)
  get_target_property(src_dir ${t} SOURCE_DIR)
  set(files)
  foreach(s IN LISTS sources)
    if(NOT s MATCHES "\\.cpp$" OR s MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${src_dir} NORMALIZE OUTPUT_VARIABLE file)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${file} NORMALIZE generated)
    get_source_file_property(skip ${file} TARGET_DIRECTORY ${t} SKIP_UNITY_BUILD_INCLUSION)
    if(generated OR skip OR file IN_LIST shared)
      continue()
    endif()
    list(APPEND files ${file})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(tolvex_unity_target t shared)
  tolvex_unity_files(${t} "${shared}" files)
  list(LENGTH files count)
  if(count LESS 2)
    return()
  endif()
  get_target_property(size ${t} UNITY_BUILD_BATCH_SIZE)
  if(NOT size OR size LESS 2)
    set(size ${TOLVEX_UNITY_BATCH_SIZE})
  endif()
  get_target_property(bin_dir ${t} BINARY_DIR)
  set(batch_dir ${bin_dir}/unity)
  # Even batches: 9 files at 8 a batch make batches of 4 and 5, not 8 and 1.
  math(EXPR batches "(${count} + ${size} - 1) / ${size}")
  set(batch_files)
  set(index 0)
  foreach(b RANGE 1 ${batches})
    math(EXPR end "(${count} * ${b}) / ${batches}")
    set(text "/* Made by cmake/Unity.cmake. */\n")
    while(index LESS end)
      list(GET files ${index} file)
      file(RELATIVE_PATH rel ${batch_dir} ${file})
      string(APPEND text "#include \"${rel}\"\n")
      math(EXPR index "${index} + 1")
    endwhile()
    set(batch ${batch_dir}/${t}_${b}.cpp)
    # Written only when changed, so a new configure does not compile the batch anew.
    file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
    list(APPEND batch_files ${batch})
  endforeach()
  # Still sources of the target (moc scans them and finds their headers), no longer compiled.
  set_source_files_properties(${files} TARGET_DIRECTORY ${t} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${t} PRIVATE ${batch_files})
endfunction()

# Batches every C++ target under dir.
function(tolvex_unity dir)
  if(NOT TOLVEX_UNITY)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(kept)
  set(seen)
  set(shared)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    list(APPEND kept ${t})
    tolvex_unity_files(${t} "" files)
    list(REMOVE_DUPLICATES files)
    foreach(file IN LISTS files)
      if(file IN_LIST seen)
        list(APPEND shared ${file})
      else()
        list(APPEND seen ${file})
      endif()
    endforeach()
  endforeach()
  foreach(t IN LISTS kept)
    tolvex_unity_target(${t} "${shared}")
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tolvex_unity(${sub})
  endforeach()
endfunction()
