# What a shop gets for Windows, made in the Windows build:
#   cmake --build build-windows --target windows-zip
#       package/pondus-<version>-windows.zip: a folder named for the version with
#       pondus.exe, pondus-cli.exe and README-windows.txt
#   cmake --build build-windows --target windows-installer
#       package/pondus-<version>-setup.exe (NSIS, 64-bit): the same three files
#       into a folder of the user's choice, a Start menu entry, an uninstaller
#
# Without the window (PONDUS_BUILD_GUI OFF) the zip is
# pondus-cli-<version>-windows.zip, with pondus-cli.exe and the README only, for
# scheduled sends on a PC that needs no window; the installer target then fails
# saying so: an installer whose Start menu entry has no window to start would
# be no use to a shop.
#
# The programs are stripped copies of the build's; the stand-ins and the demo
# maker stay out.

set(PONDUS_PACKAGE_DIR ${PROJECT_BINARY_DIR}/package)
set(PONDUS_PACKAGE_FILES ${PONDUS_PACKAGE_DIR}/files)
file(MAKE_DIRECTORY ${PONDUS_PACKAGE_FILES})

set(PONDUS_VERSION ${PROJECT_VERSION})

include(${PROJECT_SOURCE_DIR}/cmake/ReadmeWindows.cmake)
set(PONDUS_README_WINDOWS ${PONDUS_PACKAGE_FILES}/README-windows.txt)
pondus_configure_readme_windows(${PONDUS_README_WINDOWS})

# pondus_package_program(target): a stripped copy of the target's program in
# the package folder; its name goes to the list PONDUS_PACKAGED_PROGRAMS.
set(PONDUS_PACKAGED_PROGRAMS)
function(pondus_package_program target)
  set(copy ${PONDUS_PACKAGE_FILES}/${target}.exe)
  if(CMAKE_STRIP)
    set(strip COMMAND ${CMAKE_STRIP} --strip-unneeded ${copy})
  endif()
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${copy}
    ${strip}
    DEPENDS ${target}
    COMMENT "Stripped copy of ${target}.exe for the packages"
    VERBATIM)
  list(APPEND PONDUS_PACKAGED_PROGRAMS ${copy})
  set(PONDUS_PACKAGED_PROGRAMS ${PONDUS_PACKAGED_PROGRAMS} PARENT_SCOPE)
endfunction()

if(PONDUS_BUILD_GUI)
  pondus_package_program(pondus)
  set(PONDUS_ZIP_NAME pondus-${PROJECT_VERSION}-windows)
else()
  set(PONDUS_ZIP_NAME pondus-cli-${PROJECT_VERSION}-windows)
endif()
pondus_package_program(pondus-cli)

# The zip.
set(PONDUS_ZIP ${PONDUS_PACKAGE_DIR}/${PONDUS_ZIP_NAME}.zip)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PONDUS_ZIP_NAME} ${PONDUS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PONDUS_ZIP_NAME}
  COMMAND ${CMAKE_COMMAND} -E copy ${PONDUS_PACKAGED_PROGRAMS} ${PONDUS_README_WINDOWS}
          ${PONDUS_ZIP_NAME}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${PONDUS_ZIP} --format=zip ${PONDUS_ZIP_NAME}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PONDUS_ZIP_NAME}
  DEPENDS ${PONDUS_PACKAGED_PROGRAMS} ${PONDUS_README_WINDOWS}
  WORKING_DIRECTORY ${PONDUS_PACKAGE_DIR}
  COMMENT "Packing ${PONDUS_ZIP}"
  VERBATIM)

# The installer.
set(PONDUS_INSTALLER ${PONDUS_PACKAGE_DIR}/pondus-${PROJECT_VERSION}-setup.exe)
if(NOT PONDUS_BUILD_GUI)
  add_custom_target(windows-installer
    COMMAND ${CMAKE_COMMAND} -E echo
            "The installer holds the window: configure with -DPONDUS_BUILD_GUI=ON (and Qt for MinGW-w64)."
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

# The cross build's tests install the installer (tests/packaging), so such a
# build makes it with everything else, and cannot do without makensis.
set(PONDUS_INSTALLER_TESTED OFF)
if(PONDUS_BUILD_TESTS AND CMAKE_CROSSCOMPILING)
  set(PONDUS_INSTALLER_TESTED ON)
endif()
find_program(PONDUS_MAKENSIS makensis)
if(NOT PONDUS_MAKENSIS)
  if(PONDUS_INSTALLER_TESTED)
    message(FATAL_ERROR "makensis is missing (Debian's nsis): the tests install the Windows installer. "
                        "Run tools/install-deps.sh windows, or configure with -DPONDUS_BUILD_TESTS=OFF.")
  endif()
  add_custom_target(windows-installer
    COMMAND ${CMAKE_COMMAND} -E echo "makensis is missing: install Debian's nsis (tools/install-deps.sh windows)."
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

# VIProductVersion wants four numbers.
set(PONDUS_VERSION_4 ${PROJECT_VERSION})
foreach(part MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    string(APPEND PONDUS_VERSION_4 ".0")
  endif()
endforeach()

set(PONDUS_GUI_EXE ${PONDUS_PACKAGE_FILES}/pondus.exe)
set(PONDUS_CLI_EXE ${PONDUS_PACKAGE_FILES}/pondus-cli.exe)
set(PONDUS_README ${PONDUS_README_WINDOWS})
set(PONDUS_NSI ${PONDUS_PACKAGE_DIR}/pondus.nsi)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pondus.nsi.in ${PONDUS_NSI} @ONLY)

if(PONDUS_INSTALLER_TESTED)
  set(all ALL)
endif()
add_custom_command(OUTPUT ${PONDUS_INSTALLER}
  COMMAND ${PONDUS_MAKENSIS} -V2 -WX ${PONDUS_NSI}
  DEPENDS ${PONDUS_NSI} ${PONDUS_PACKAGED_PROGRAMS} ${PONDUS_README_WINDOWS}
  COMMENT "Making ${PONDUS_INSTALLER}"
  VERBATIM)
add_custom_target(windows-installer ${all} DEPENDS ${PONDUS_INSTALLER})
# For the test that installs it (tests/packaging).
set_target_properties(windows-installer PROPERTIES PONDUS_INSTALLER ${PONDUS_INSTALLER}
                                                   PONDUS_PACKAGE_FILES ${PONDUS_PACKAGE_FILES})
