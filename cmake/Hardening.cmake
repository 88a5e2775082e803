# The flags an optimised build is hardened with, and the packager's own flags.
#
# The program reads documents from anywhere and the replies of any terminal, so an optimised
# build takes what Debian's dpkg-buildflags gives a package: a strong stack protector, the
# fortified C library functions, stack clash and control-flow protection, a position-independent
# executable, and read-only relocations bound at start (-z relro -z now). The control-flow
# protection is in the code (every indirect branch lands on an endbr64), but Debian 12's C start
# files (crt1.o, crti.o) carry no IBT/SHSTK note, so the linker gives the program none either.
#
# A packager who sets CXXFLAGS or LDFLAGS at the first configure (dpkg-buildflags' own, say)
# gets those instead of the compile or the link half of these defaults: CMake takes them into
# CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS itself. CPPFLAGS it ignores, so it is folded in
# here, and it replaces the fortification define. The project compiles no C, so CFLAGS has
# nothing to act on. Like CMake with CXXFLAGS, the environment is read at the first configure
# only, into the cache variables below.
# Position-independent for an executable (-fPIE), the static libraries of the subsystems too:
# CMake's own switch would build those with -fPIC, whose calls go through the GOT and whose
# thread-local variables need __tls_get_addr, which ties the program to the dynamic loader as a
# library of its own and gives it more relocations to resolve at every start.
add_compile_options(-fPIE)
add_link_options(-pie)

if(NOT DEFINED MANUAL_CPPFLAGS)
  if(DEFINED ENV{CPPFLAGS})
    set(manual_value "$ENV{CPPFLAGS}")
  else()
    set(manual_value "-D_FORTIFY_SOURCE=2")
  endif()
  set(MANUAL_CPPFLAGS "${manual_value}"
      CACHE STRING "Preprocessor flags of optimised builds (the environment's CPPFLAGS)")
endif()
if(NOT DEFINED MANUAL_HARDENING_CXXFLAGS)
  set(manual_value
      "-fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat -Werror=format-security")
  if(DEFINED ENV{CXXFLAGS})
    set(manual_value "")
  endif()
  set(MANUAL_HARDENING_CXXFLAGS "${manual_value}"
      CACHE STRING "Hardening compile flags of optimised builds (none when CXXFLAGS was set)")
endif()
if(NOT DEFINED MANUAL_HARDENING_LDFLAGS)
  set(manual_value "-Wl,-z,relro -Wl,-z,now")
  if(DEFINED ENV{LDFLAGS})
    set(manual_value "")
  endif()
  set(MANUAL_HARDENING_LDFLAGS "${manual_value}"
      CACHE STRING "Hardening link flags of optimised builds (none when LDFLAGS was set)")
endif()

# The sanitizer and fuzzing builds are left as they are: their runtimes intercept the functions
# that fortification would replace. _FORTIFY_SOURCE needs the optimiser, hence optimised builds.
if(NOT MANUAL_SANITIZE AND NOT MANUAL_FUZZ)
  set(manual_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  foreach(variable MANUAL_CPPFLAGS MANUAL_HARDENING_CXXFLAGS)
    separate_arguments(manual_flags UNIX_COMMAND "${${variable}}")
    foreach(flag IN LISTS manual_flags)
      add_compile_options("$<${manual_optimised}:${flag}>")
    endforeach()
  endforeach()
  separate_arguments(manual_flags UNIX_COMMAND "${MANUAL_HARDENING_LDFLAGS}")
  foreach(flag IN LISTS manual_flags)
    add_link_options("$<${manual_optimised}:${flag}>")
  endforeach()
endif()
