# The zip for Windows users: pondus-cli.exe and README-windows.txt in a folder
# named for the version. The stand-ins and the demo maker stay out.
#   cmake --build build-windows --target windows-zip
set(PONDUS_ZIP_NAME pondus-${PROJECT_VERSION}-windows)
set(PONDUS_ZIP_DIR ${PROJECT_BINARY_DIR}/package)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PONDUS_ZIP_NAME} ${PONDUS_ZIP_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PONDUS_ZIP_NAME}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pondus-cli>
          ${PROJECT_SOURCE_DIR}/packaging/windows/README-windows.txt ${PONDUS_ZIP_NAME}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${PONDUS_ZIP_NAME}.zip --format=zip ${PONDUS_ZIP_NAME}
  WORKING_DIRECTORY ${PONDUS_ZIP_DIR}
  COMMENT "Packing ${PONDUS_ZIP_DIR}/${PONDUS_ZIP_NAME}.zip"
  VERBATIM)
add_dependencies(windows-zip pondus-cli)
file(MAKE_DIRECTORY ${PONDUS_ZIP_DIR})
