# Appends the additions, after a blank line, to the dsp.ttl that JUCE's LV2 helper has just written.
# A copy already there (the step run again without a relink) is found by the additions' first line
# and replaced rather than repeated. The file is replaced whole, never left half-written.
# Usage: cmake -Dturtle=<bundle>/dsp.ttl -Dadditions=<file> -P AmendLv2Turtle.cmake

foreach(argument turtle additions)
    if(NOT EXISTS "${${argument}}")
        message(FATAL_ERROR "AmendLv2Turtle: -D${argument} names no file ('${${argument}}')")
    endif()
endforeach()

# JUCE's dsp.ttl is a few kilobytes; anything far larger is not the file this step expects.
file(SIZE "${turtle}" turtle_size)
if(turtle_size GREATER 1048576)
    message(FATAL_ERROR "AmendLv2Turtle: ${turtle} is ${turtle_size} bytes, not JUCE's generated Turtle")
endif()

file(READ "${turtle}" generated)
file(READ "${additions}" extra)
file(STRINGS "${additions}" first_line LIMIT_COUNT 1)

# The blank line before the additions follows the generated text's own last line break.
string(FIND "${generated}" "\n\n${first_line}\n" earlier_copy)
if(earlier_copy EQUAL -1)
    set(amended "${generated}")
else()
    math(EXPR generated_end "${earlier_copy} + 1")
    string(SUBSTRING "${generated}" 0 ${generated_end} amended)
endif()
string(APPEND amended "\n${extra}")

if(NOT amended STREQUAL generated)
    file(WRITE "${turtle}.partial" "${amended}")
    file(RENAME "${turtle}.partial" "${turtle}")
endif()
