# Each library of the program shows only its public headers to the libraries that link it; the
# rest are its own. The sources stay where they are: at configure time every header is linked
# (a symbolic link) into a folder of the build tree under its usual path, so that it is
# included as before ("console/console.h"):
#   include/<library>/public/  the headers its dependents may include (a PUBLIC include folder)
#   include/<library>/private/ the headers only its own sources include (a PRIVATE one)
# No library sees the source tree itself, so including another library's private header, or a
# header of a library not linked (one above in the layers), fails to build. For such an include
# the compiler finds, last of all (-idirafter), a stand-in under include/misplaced/ whose #error
# names the header's library and why it is out of reach.
#
# The tests, the benchmarks and the fuzz targets look at internals: manual_internal_includes()
# gives them the private headers of the libraries they link, and the tests' own tree.

set(MANUAL_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
set(MANUAL_MISPLACED_ROOT ${MANUAL_INCLUDE_ROOT}/misplaced)
# Made anew at every configure, so that a header taken off a list loses its link. The link to
# the tests' source tree is taken away first and alone, so that the removal of the folders can
# never go into the tree it names.
file(REMOVE ${MANUAL_INCLUDE_ROOT}/tests/tests)
file(REMOVE_RECURSE ${MANUAL_INCLUDE_ROOT})
file(MAKE_DIRECTORY ${MANUAL_INCLUDE_ROOT}/tests)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${MANUAL_INCLUDE_ROOT}/tests/tests SYMBOLIC)
add_compile_options(-idirafter ${MANUAL_MISPLACED_ROOT})
set_property(GLOBAL PROPERTY MANUAL_LISTED_HEADERS)

# Links one header (a path from the current source folder) into <root> under its path from the
# project's root, and writes its stand-in for the includes that must not reach it.
function(manual_link_header target kind root header)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "manual_headers(${target}): ${header} is not in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${source})
  get_property(listed GLOBAL PROPERTY MANUAL_LISTED_HEADERS)
  if(path IN_LIST listed)
    message(FATAL_ERROR "manual_headers(${target}): ${path} is listed for a second library")
  endif()
  set_property(GLOBAL APPEND PROPERTY MANUAL_LISTED_HEADERS ${path})
  get_filename_component(folder ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
  file(RELATIVE_PATH list_file ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
  if(kind STREQUAL "PUBLIC")
    set(why "a header of the library ${target}, which is not linked here: link ${target} where the layers allow it (shell -> viewer -> printing -> support -> console, never up)")
  else()
    set(why "private to the library ${target}: include one of its public headers, or make it public in manual_headers(${target}) in ${list_file}")
  endif()
  file(WRITE ${MANUAL_MISPLACED_ROOT}/${path} "#error \"${path} is ${why}\"\n")
endfunction()

# manual_headers(<library> [PUBLIC <header>...] [PRIVATE <header>...]): the library's headers,
# each named once, as paths from the folder of the CMakeLists.txt that builds it.
function(manual_headers target)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  set(public_root ${MANUAL_INCLUDE_ROOT}/${target}/public)
  set(private_root ${MANUAL_INCLUDE_ROOT}/${target}/private)
  file(MAKE_DIRECTORY ${public_root} ${private_root})
  foreach(header IN LISTS ARG_PUBLIC)
    manual_link_header(${target} PUBLIC ${public_root} ${header})
  endforeach()
  foreach(header IN LISTS ARG_PRIVATE)
    manual_link_header(${target} PRIVATE ${private_root} ${header})
  endforeach()
  target_include_directories(${target} PUBLIC ${public_root} PRIVATE ${private_root})
  set_property(TARGET ${target} PROPERTY MANUAL_PRIVATE_HEADERS ${private_root})
endfunction()

# The private header folders of <library> and of every library beneath it, into <out>.
function(manual_private_folders library out)
  set(folders)
  if(TARGET ${library})
    get_target_property(imported ${library} IMPORTED)
  endif()
  if(TARGET ${library} AND NOT imported)
    get_target_property(own ${library} MANUAL_PRIVATE_HEADERS)
    if(own)
      list(APPEND folders ${own})
    endif()
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      get_target_property(below ${library} LINK_LIBRARIES)
      foreach(next IN LISTS below)
        manual_private_folders(${next} more)
        list(APPEND folders ${more})
      endforeach()
    endif()
  endif()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# manual_internal_includes(<target> <PUBLIC|PRIVATE> <library>...): a test, benchmark or fuzz
# target sees the tests' tree ("tests/common/...") and the private headers of the libraries
# it tests and of those beneath them.
function(manual_internal_includes target scope)
  set(folders ${MANUAL_INCLUDE_ROOT}/tests)
  foreach(library IN LISTS ARGN)
    manual_private_folders(${library} more)
    list(APPEND folders ${more})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  target_include_directories(${target} ${scope} ${folders})
endfunction()

# Every header of the program's folders must be named by one manual_headers(): one that is not
# would be in no include folder, and its includes would fail without saying why. The folders
# are read again at every build, so a new header is met at once.
function(manual_check_headers_listed)
  set(folders shell viewer printing support console)
  list(TRANSFORM folders APPEND /*.h)
  list(TRANSFORM folders PREPEND ${PROJECT_SOURCE_DIR}/)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${folders})
  get_property(listed GLOBAL PROPERTY MANUAL_LISTED_HEADERS)
  list(REMOVE_ITEM headers ${listed})
  if(headers)
    list(JOIN headers "\n  " missing)
    message(FATAL_ERROR "These headers are in no library's list:\n  ${missing}\n"
            "Name each in manual_headers() of the CMakeLists.txt that builds its library: "
            "under PUBLIC when other libraries include it, under PRIVATE when only its own "
            "sources do (cmake/Headers.cmake says how the include folders work).")
  endif()
endfunction()
