# Writes a help2man include file with the --help of every ymtool command:
# cmake -DYMTOOL=path -DOUTPUT=file -P manCommands.cmake
set(text "[COMMANDS]\n")
foreach(command play render info show pack unpack)
  execute_process(COMMAND ${YMTOOL} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ymtool ${command} --help failed")
  endif()
  # Lines that begin with a dot or a quote would be read as roff requests.
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
  string(APPEND text ".SS ${command}\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
