# Runs `nail-salon --autoplay` with no display and checks the pictures it leaves: one per
# scene of the road, in order, each a drawn picture (a blank view compresses to a few kB).
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${RUNTIME})
file(CHMOD ${RUNTIME} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=${RUNTIME}
          ${PROGRAM} --autoplay --shots ${FOLDER}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nail-salon --autoplay exited with ${rc}:\n${err}")
endif()
if(NOT err MATCHES "the visit is over after [0-9.]+ s of game time; 10 pictures in")
  message(FATAL_ERROR "no summary line in what nail-salon --autoplay wrote:\n${err}")
endif()

set(expected 01-LoadingScene 02-mainScene 03-LoadingScene 04-selectionScene 05-LoadingScene
  06-handWashingScene 07-LoadingScene 08-decorationScene 09-LoadingScene 10-mainScene)
file(GLOB pictures RELATIVE ${FOLDER} ${FOLDER}/*.png)
list(SORT pictures)
list(TRANSFORM expected APPEND .png)
if(NOT pictures STREQUAL expected)
  message(FATAL_ERROR "pictures: expected ${expected}, seen ${pictures}")
endif()
foreach(p ${pictures})
  file(SIZE ${FOLDER}/${p} size)
  if(size LESS 40000)
    message(FATAL_ERROR "${p} is ${size} bytes: nothing drawn?")
  endif()
endforeach()
if(NOT EXISTS ${FOLDER}/visit.log)
  message(FATAL_ERROR "no visit.log beside the pictures")
endif()
