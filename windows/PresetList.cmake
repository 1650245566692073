# Writes the installer's lists of factory preset files (cmake -P, at build time, once the presets
# are written): the File lines that install them and the Delete lines that remove exactly them.
# Usage: cmake -DPRESETS=<folder of .vstpreset files> -DOUTPUT=<presets.nsh> -P PresetList.cmake
file(GLOB presets "${PRESETS}/*.vstpreset")
list(SORT presets)
if(NOT presets)
    message(FATAL_ERROR "no .vstpreset files in ${PRESETS}")
endif()

set(install "!macro InstallPresets\n")
set(remove "!macro RemovePresets\n")
foreach(preset IN LISTS presets)
    get_filename_component(name "${preset}" NAME)
    string(REPLACE "$" "$$" preset "${preset}")
    string(REPLACE "$" "$$" name "${name}")
    string(APPEND install "    File \"${preset}\"\n")
    string(APPEND remove "    Delete \"\${PRESETS_DIR}\\${name}\"\n")
endforeach()
string(APPEND install "!macroend\n")
string(APPEND remove "!macroend\n")

file(WRITE "${OUTPUT}.new" "${install}${remove}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
