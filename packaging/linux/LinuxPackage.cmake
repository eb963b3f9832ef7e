# What the Linux packages hold besides the programs: the man page of
# pondus-cli made from its help, its bash completion, and the window's desktop
# entry with its icon. Included from the top-level CMakeLists.txt.

# The man page is made in every build, so that a change of the help that
# help2man cannot read shows at once. Without help2man the build goes on and
# the packages go without it.
find_program(PONDUS_HELP2MAN help2man)
if(PONDUS_HELP2MAN)
  set(PONDUS_MAN_PAGE ${PROJECT_BINARY_DIR}/man/pondus-cli.1.gz)
  add_custom_command(OUTPUT ${PONDUS_MAN_PAGE}
                     COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${PONDUS_HELP2MAN}
                             -DPROGRAM=$<TARGET_FILE:pondus-cli> -DOUTPUT=${PONDUS_MAN_PAGE}
                             -P ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
                     DEPENDS pondus-cli ${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake
                     COMMENT "Making the man page of pondus-cli from its help")
  add_custom_target(man-page ALL DEPENDS ${PONDUS_MAN_PAGE})
  install(FILES ${PONDUS_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man was not found: the packages will hold no man page of pondus-cli "
                  "(tools/install-deps.sh build installs it)")
endif()

install(FILES ${CMAKE_CURRENT_LIST_DIR}/pondus-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pondus-cli)
if(PONDUS_BUILD_GUI)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/pondus.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/pondus.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
