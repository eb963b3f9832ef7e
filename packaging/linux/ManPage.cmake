# Makes the man page of pondus-cli from the program's own help, in script mode:
#
#   cmake -DHELP2MAN=help2man -DPROGRAM=pondus-cli -DOUTPUT=pondus-cli.1.gz -P ManPage.cmake
#
# help2man takes the program's --help and --version; the help of every command
# (found through the "Subcommands:" lists) follows in a section COMMANDS. The
# page is compressed as Debian installs man pages. Running the program needs
# no display and no app folder.
cmake_minimum_required(VERSION 3.25)

function(program_help words result)
  execute_process(COMMAND ${PROGRAM} ${words} --help OUTPUT_VARIABLE help
                  ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " shown "${words}")
    message(FATAL_ERROR "pondus-cli ${shown} --help failed (${status}): ${error}")
  endif()
  set(${result} "${help}" PARENT_SCOPE)
endfunction()

# The names in the "Subcommands:" list of a help text.
function(subcommands help result)
  set(names)
  if(help MATCHES "\nSubcommands:\n((  [^\n]*\n)+)")
    string(REGEX MATCHALL "(^|\n)  [a-z]+" found "${CMAKE_MATCH_1}")
    foreach(name IN LISTS found)
      string(STRIP "${name}" name)
      list(APPEND names ${name})
    endforeach()
  endif()
  set(${result} ${names} PARENT_SCOPE)
endfunction()

# Help text as roff lines kept as they are: backslashes and minus signs
# escaped, no line starting with a control character; the footer, which the
# page has once already, left out.
function(as_roff help result)
  string(REGEX REPLACE "\nExit status:.*" "\n" help "${help}")
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  set(${result} "${help}" PARENT_SCOPE)
endfunction()

# The sections of the commands under the command words, depth first.
function(command_sections words result)
  program_help("${words}" help)
  subcommands("${help}" names)
  set(text "")
  if(words AND NOT names)
    as_roff("${help}" roff)
    string(REPLACE ";" " " shown "${words}")
    set(text ".SS \"pondus-cli ${shown}\"\n.nf\n${roff}.fi\n")
  endif()
  foreach(name IN LISTS names)
    command_sections("${words};${name}" sub)
    string(APPEND text "${sub}")
  endforeach()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

command_sections("" commands)
get_filename_component(folder ${OUTPUT} DIRECTORY)
set(include ${folder}/pondus-cli-commands.h2m)
file(WRITE ${include} "[COMMANDS]\n${commands}")
string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
execute_process(COMMAND ${HELP2MAN} --no-info --section=1
                        "--name=send weighed items from the store database to label scales"
                        --include=${include} --output=${page} ${PROGRAM}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed (${status})")
endif()
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${page} failed (${status})")
endif()
