# Configures the host project in BINARY and builds the engine there.
file(REMOVE_RECURSE ${BINARY})
set(launcher)
if(LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DKIV_ROOT=${KIV_ROOT}
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC} ${launcher}
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the host project did not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target kiv-engine RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the engine did not build inside the host project")
endif()
