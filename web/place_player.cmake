# Copies the player module of the WebAssembly build beside a program that publishes, when there is one:
#   cmake -DSOURCE=<kiroplayer.js> -DDESTINATION=<file> -P place_player.cmake
if(EXISTS ${SOURCE})
  file(COPY_FILE ${SOURCE} ${DESTINATION} ONLY_IF_DIFFERENT)
else()
  file(REMOVE ${DESTINATION})
  message(WARNING "No player module at ${SOURCE}: build the wasm preset first "
    "(cmake --preset wasm && cmake --build --preset wasm); a folder published meanwhile has no kiroplayer.js")
endif()
