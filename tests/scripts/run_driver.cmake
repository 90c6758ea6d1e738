# Runs the headless driver in a folder and checks that it ends cleanly and
# writes its screenshots. Variables: DRIVER, WORK (working folder, the one
# that holds data/), SCRIPT, OUT (folder for screenshots).
file(MAKE_DIRECTORY ${OUT})
file(REMOVE ${OUT}/loading.png ${OUT}/title.png ${OUT}/submenu.png)
execute_process(
  COMMAND ${DRIVER} --dir ${WORK} --frames 100 --script ${SCRIPT}
          --shot 5:${OUT}/loading.png --shot 30:${OUT}/title.png --shot 70:${OUT}/submenu.png
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the headless driver failed with ${rc}")
endif()
foreach(shot loading title submenu)
  if(NOT EXISTS ${OUT}/${shot}.png)
    message(FATAL_ERROR "no screenshot ${shot}.png")
  endif()
endforeach()
