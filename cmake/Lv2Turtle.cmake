# The LV2 bundle's Turtle made right after JUCE's LV2 helper has written it: every parameter gets its
# ID as lv2:symbol, its unit and named choices; what JUCE writes wrongly is corrected; the factory
# presets replace JUCE's "Untitled" program. The step amends the artefact bundle itself, so every
# copy made from it (scripts/setup.sh, an install, a package) carries it. The generator reads the
# parameters from the processor and the presets from their table (tools/presets).

# JUCE's helper rewrites the Turtle in its own POST_BUILD step on every link; this one is added after
# it and so runs after it. Windows builds have no LV2.
if(TARGET CorvaneMasteringTapeSaturator_LV2)
    add_custom_command(TARGET CorvaneMasteringTapeSaturator_LV2 POST_BUILD
        COMMAND corvane-bundle-files lv2 "$<TARGET_FILE_DIR:CorvaneMasteringTapeSaturator_LV2>"
        VERBATIM)
    add_dependencies(CorvaneMasteringTapeSaturator_LV2 corvane-bundle-files)

    # A changed generator (parameters or presets) relinks the LV2, which runs both steps again.
    set_property(TARGET CorvaneMasteringTapeSaturator_LV2 APPEND PROPERTY LINK_DEPENDS
        "$<TARGET_FILE:corvane-bundle-files>")
endif()

# One .vstpreset per preset, for the install rules; written only when they change.
set(CORVANE_VST3_PRESETS "${CMAKE_BINARY_DIR}/vst3-presets")
add_custom_target(CorvaneVst3Presets ALL
    COMMAND corvane-bundle-files vst3 "${CORVANE_VST3_PRESETS}"
    VERBATIM)
