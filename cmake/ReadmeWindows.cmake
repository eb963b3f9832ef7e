# pondus_configure_readme_windows(OUTPUT): packaging/windows/README-windows.txt
# as the shops get it, at OUTPUT. Its summary of the command line is the one
# of README.md (the fenced block of "pondus-cli [--app-dir DIR] ..." lines,
# which a test holds to --help), with the program named pondus-cli.exe and
# indented as the text's examples; its line ends are CR LF, so that every
# Notepad shows its lines.
function(pondus_configure_readme_windows output)
  set(readme ${PROJECT_SOURCE_DIR}/README.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
  file(READ ${readme} text)
  if(NOT text MATCHES "```\n(pondus-cli \\[--app-dir DIR\\][^`]*)\n```")
    message(FATAL_ERROR "README.md has no summary of pondus-cli (a fenced block of \"pondus-cli [--app-dir DIR] ...\" lines)")
  endif()
  set(summary "${CMAKE_MATCH_1}")
  # ".exe" makes each command four longer: the lines continuing one move too.
  string(REPLACE "\n " "\n     " summary "${summary}")
  string(REGEX REPLACE "(^|\n)pondus-cli " "\\1pondus-cli.exe " summary "${summary}")
  # configure_file writes CR LF at the ends of its own lines only.
  string(REPLACE "\n" "\r\n    " PONDUS_CLI_SUMMARY "    ${summary}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README-windows.txt ${output} @ONLY
                 NEWLINE_STYLE CRLF)
endfunction()
