# Where Linux hosts and desktops look, for every user: `cmake --install` and the Debian package.
# The bundles are installed as built, with everything the build wrote into them.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

include(GNUInstallDirs)

set(CORVANE_PACKAGE_NAME corvane-mastering-tape-saturator)

# Plug-in folders are not multiarch: hosts search lib/vst3 and lib/lv2 under the prefix.
foreach(format VST3 LV2)
    get_target_property(bundle CorvaneMasteringTapeSaturator_${format} JUCE_PLUGIN_ARTEFACT_FILE)
    string(TOLOWER "${format}" folder)
    install(DIRECTORY "${bundle}" DESTINATION "lib/${folder}" USE_SOURCE_PERMISSIONS)
endforeach()

# CLAP hosts look in lib/clap; the .clap is one file.
if(CORVANE_HAS_CLAP)
    install(FILES "$<TARGET_FILE:CorvaneMasteringTapeSaturator_CLAP>" DESTINATION "lib/clap")
endif()

# The factory presets where VST3 hosts look for them on Linux: presets/COMPANY/PLUG-IN NAME.
install(DIRECTORY "${CORVANE_VST3_PRESETS}/"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/vst3/presets/Halvek/Corvane Mastering Tape Saturator"
    FILES_MATCHING PATTERN "*.vstpreset")

# Plain command names: the product name has capitals and spaces.
install(PROGRAMS "$<TARGET_FILE:CorvaneMasteringTapeSaturator_Standalone>"
    DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME "${CORVANE_PACKAGE_NAME}")
if(TARGET corvane-render)
    install(TARGETS corvane-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

# The documents as the repository lays them out, so that their links and pictures work; the help
# and the man pages point there.
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${CORVANE_PACKAGE_NAME}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${CORVANE_PACKAGE_NAME}"
    FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

install(FILES "${PROJECT_SOURCE_DIR}/resources/${CORVANE_PACKAGE_NAME}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# resources/icons/SIZE.png, drawn by tools/artwork.
file(GLOB icons "${PROJECT_SOURCE_DIR}/resources/icons/*.png")
foreach(icon IN LISTS icons)
    get_filename_component(size "${icon}" NAME_WE)
    install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
        RENAME "${CORVANE_PACKAGE_NAME}.png")
endforeach()
