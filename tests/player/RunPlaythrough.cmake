# Plays the sample game's scripted playthrough (SCRIPT) in tavrel-player headless, on the sample game packed
# as the demo packs it.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PackSample.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Playthrough.cmake")
tvr_run_playthrough("${PLAYER}" NAME tavrel-player ARGS "${WORK}/data.tvk")
