# Included into the VST 3 SDK's project() when it is cross-built for Windows (CMAKE_PROJECT_INCLUDE).
# The SDK detects its platform before project(), when a cross-build still looks like the build
# machine; once the toolchain is loaded the answer is repeated.
if(WIN32)
    unset(SMTG_LINUX CACHE)
    set(SMTG_WIN TRUE CACHE INTERNAL "The platform which was detected by SMTG")
    # The validator's entry point is wmain. Given here, after the compiler checks, which it would fail.
    add_link_options(-municode)
endif()
