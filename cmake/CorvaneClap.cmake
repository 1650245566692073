# The CLAP, from the same processor as every other format, through clap-juce-extensions (MIT), which
# Debian does not package: CORVANE_CLAP_EXTENSIONS_DIR names a source tree (a clone with its
# submodules), else the archive in CORVANE_THIRDPARTY is unpacked; either is copied into the build
# tree, where one line is changed (below). Without either the other formats build alone.
set(CORVANE_CLAP_EXTENSIONS_DIR "" CACHE PATH "clap-juce-extensions source tree, with clap-libs/clap and clap-libs/clap-helpers")
set(CORVANE_THIRDPARTY "${PROJECT_SOURCE_DIR}/../shared/thirdparty" CACHE PATH "Folder of the third-party source archives")
set(corvane_clap_archive "${CORVANE_THIRDPARTY}/clap-juce-extensions-51a9359.tar.gz")

set(CORVANE_HAS_CLAP OFF)
set(CORVANE_CLAP_TREE "${CMAKE_BINARY_DIR}/thirdparty/clap-juce-extensions")

if(NOT EXISTS "${CORVANE_CLAP_TREE}/CMakeLists.txt")
    if(CORVANE_CLAP_EXTENSIONS_DIR)
        file(COPY "${CORVANE_CLAP_EXTENSIONS_DIR}/" DESTINATION "${CORVANE_CLAP_TREE}")
    elseif(EXISTS "${corvane_clap_archive}")
        file(ARCHIVE_EXTRACT INPUT "${corvane_clap_archive}" DESTINATION "${CMAKE_BINARY_DIR}/thirdparty")
    else()
        message(STATUS "CLAP: no clap-juce-extensions (set CORVANE_CLAP_EXTENSIONS_DIR); building without it")
        return()
    endif()

    # The wrapper marks only boolean parameters stepped, because without JUCE's ranges a choice
    # travels as 0..1; with them (as here) Color and Oversample travel as 0..3 and 0..4 and hosts
    # should draw them stepped, as VST3 hosts do. One condition, changed in the build's own copy.
    set(wrapper_source "${CORVANE_CLAP_TREE}/src/wrapper/clap-juce-wrapper.cpp")
    file(READ "${wrapper_source}" wrapper_text)
    string(REPLACE "if (paramVariant.processorParam->isBoolean())\n"
                   "if (paramVariant.processorParam->isBoolean() || (paramVariant.rangedParameter != nullptr && paramVariant.processorParam->isDiscrete()))\n"
                   patched_text "${wrapper_text}")
    if(patched_text STREQUAL wrapper_text)
        message(FATAL_ERROR "CLAP: the wrapper's stepped-parameter condition was not found in ${wrapper_source}")
    endif()
    file(WRITE "${wrapper_source}" "${patched_text}")
endif()

set(CORVANE_HAS_CLAP ON)
add_subdirectory("${CORVANE_CLAP_TREE}" clap-juce-extensions EXCLUDE_FROM_ALL)

# Hosts see the parameters in their own units and ranges, as in VST3; the ids are the wrapper's
# hashes of the parameter IDs, which never change. Events apply at their sample, to within 32
# samples, by splitting the block only where an event falls.
clap_juce_extensions_plugin(TARGET CorvaneMasteringTapeSaturator
    CLAP_ID "audio.halvek.corvane-mastering-tape-saturator"
    CLAP_FEATURES audio-effect mastering distortion stereo mono
    CLAP_MANUAL_URL "https://halvek.audio"
    CLAP_SUPPORT_URL "https://halvek.audio"
    CLAP_USE_JUCE_PARAMETER_RANGES ALL
    CLAP_PROCESS_EVENTS_RESOLUTION_SAMPLES 32)

target_link_options(CorvaneMasteringTapeSaturator_CLAP PRIVATE ${CORVANE_STRIP_RELEASE})
