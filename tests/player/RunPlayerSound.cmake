# Runs tavrel-player headless on the sample game with SDL's disk audio driver, which writes the mixed
# output (32-bit float stereo at 48000 Hz, as the sound device asks) into a file: the game's looping music
# must be heard in it, at about the level it was written with, not silence.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PackSample.cmake")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(ENV{SDL_AUDIODRIVER} "disk")
set(ENV{SDL_DISKAUDIOFILE} "${WORK}/output.raw")

# The game steps a fixed 1/60 s a frame while the device plays in real time: on a slow (sanitizer, busy)
# run the voice line lasts longer in the capture than in the game, so the run goes on well past it.
execute_process(COMMAND "${PLAYER}" --headless --frames 300 "${WORK}/data.tvk"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 100)
message("${output}${errors}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "tavrel-player exited with ${result}")
endif()
if(NOT EXISTS "${WORK}/output.raw")
    message(FATAL_ERROR "the disk audio driver wrote nothing: the player opened no sound device")
endif()
file(SIZE "${WORK}/output.raw" bytes)
# A quarter of a second at least (8 bytes a frame).
if(bytes LESS 96000)
    message(FATAL_ERROR "only ${bytes} bytes of sound were written")
endif()

# sox's statistics of a stretch of the capture, in thousandths (CMake compares whole numbers).
function(measure trim rms_out peak_out)
    execute_process(COMMAND sox -t raw -e floating-point -b 32 -r 48000 -c 2 "${WORK}/output.raw" -n ${trim} stat
                    RESULT_VARIABLE result OUTPUT_VARIABLE statistics ERROR_VARIABLE statistics)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "sox could not read the capture: ${statistics}")
    endif()
    message("${trim}: ${statistics}")
    foreach(pair "RMS +amplitude|${rms_out}" "Maximum amplitude|${peak_out}")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 label)
        list(GET pair 1 out)
        string(REGEX MATCH "${label}: *([0-9]+)\\.([0-9][0-9][0-9])" found "${statistics}")
        if(NOT found)
            message(FATAL_ERROR "sox gave no \"${label}\"")
        endif()
        math(EXPR value "${CMAKE_MATCH_1} * 1000 + 1${CMAKE_MATCH_2} - 1000")
        set(${out} ${value} PARENT_SCOPE)
    endforeach()
endfunction()

# The whole run: the music, the typewriter's clicks and the voice line; not silence.
measure("" rms peak)
if(rms LESS 20 OR peak LESS 200)
    message(FATAL_ERROR "the capture is silent: RMS ${rms}/1000, peak ${peak}/1000")
endif()
# The last half second, long after the voice line and the typing: the music alone, written at an RMS of
# about 0.16 and played at volume 0.6.
measure("trim;-0.5" rms peak)
if(rms LESS 50 OR rms GREATER 150)
    message(FATAL_ERROR "the music is not at its level at the end of the run: RMS ${rms}/1000")
endif()
