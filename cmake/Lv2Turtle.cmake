# Names the choices of Color and Oversample and gives the other parameters their units in the LV2
# bundle's Turtle, which JUCE writes as bare floats. The step amends the artefact bundle itself, so
# every copy made from it (scripts/setup.sh, an install, a package) carries the additions.

set(CORVANE_LV2_ADDITIONS "${CMAKE_CURRENT_BINARY_DIR}/lv2-parameters.ttl")
configure_file("${CMAKE_CURRENT_LIST_DIR}/lv2-parameters.ttl.in" "${CORVANE_LV2_ADDITIONS}" @ONLY)
set(CORVANE_LV2_AMEND_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/AmendLv2Turtle.cmake")

# JUCE's helper rewrites dsp.ttl in its own POST_BUILD step on every link; this one is added after it
# and so runs after it.
add_custom_command(TARGET CorvaneMasteringTapeSaturator_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}"
        "-Dturtle=$<TARGET_FILE_DIR:CorvaneMasteringTapeSaturator_LV2>/dsp.ttl"
        "-Dadditions=${CORVANE_LV2_ADDITIONS}"
        -P "${CORVANE_LV2_AMEND_SCRIPT}"
    VERBATIM)

# A changed addition or step relinks the LV2, which runs both steps again.
set_property(TARGET CorvaneMasteringTapeSaturator_LV2 APPEND PROPERTY LINK_DEPENDS
    "${CORVANE_LV2_ADDITIONS}" "${CORVANE_LV2_AMEND_SCRIPT}")
