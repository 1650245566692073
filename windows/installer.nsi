; The Windows installer: the VST3 and the CLAP where hosts look for them, the factory presets where
; hosts list them, the standalone app with a Start-menu entry, and an uninstaller in Windows' list
; of programs. Built on Linux by makensis from the cross-build (windows/CMakeLists.txt), with the
; defines VERSION, URL, OUTFILE, VST3_BUNDLE, STANDALONE_EXE, FILES_IN_USE_EXE, ICON, LICENSE_FILE,
; PRESETS_NSH (the generated lists of preset files to install and to remove) and, when the build
; has one, CLAP_FILE.

; A 64-bit installer: the plug-in is 64-bit only, and 32-bit Windows refuses to start a 64-bit
; program with its own message ("This app can't run on your PC").
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"
!include "${PRESETS_NSH}"

!define PRODUCT "Corvane Mastering Tape Saturator"
!define COMPANY "Halvek"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define BUNDLE "${PRODUCT}.vst3"
!define CLAP "$COMMONFILES64\CLAP\${PRODUCT}.clap"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
RequestExecutionLevel admin
BrandingText "${COMPANY}"
Icon "${ICON}"
UninstallIcon "${ICON}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"


!define PRESETS_DIR "$APPDATA\VST3 Presets\${COMPANY}\${PRODUCT}"

; A silent install's refusal goes to the standard error, for the deployment script's log.
!macro RefuseSilently MESSAGE
    StrCpy $8 "setup: ${MESSAGE}$\r$\n"
    StrLen $7 $8
    System::Call 'kernel32::GetStdHandle(i -12) p .r9'
    System::Call 'kernel32::WriteFile(p r9, m r8, i r7, *i, p 0)'
!macroend

; The app's folder goes when it is left empty, and its parent (the company's folder) likewise.
!macro RemoveAppFolder DIR
    RMDir "${DIR}"
    RMDir "${DIR}\.."
!macroend

; Everything goes where every user finds it: C:\ProgramData, the common Start menu. An older version
; than the one installed asks first, and is refused when silent.
Function .onInit
    SetShellVarContext all
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} $0 != ""
        ${VersionCompare} "$0" "${VERSION}" $1
        ${If} $1 == 1
            ${If} ${Silent}
                !insertmacro RefuseSilently "version $0 is installed, newer than this one (${VERSION}); uninstall it first to go back"
                SetErrorLevel 3
                Quit
            ${EndIf}
            MessageBox MB_YESNO|MB_ICONQUESTION "Version $0 is installed, newer than this one (${VERSION}).$\r$\n$\r$\nReplace it with the older version?" IDYES +3
            SetErrorLevel 1
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

; Before anything is removed: every file the install replaces, and every one the older version's
; uninstaller removes, must be free. A host with the plug-in loaded holds its DLL; the message names
; the program, and Retry checks again once it is closed. Silent, the install stops with status 4
; (3: a newer version is installed; 1: cancelled).
Function CheckFilesAreFree
    InitPluginsDir
    SetDetailsPrint none
    File "/oname=$PLUGINSDIR\files-in-use.exe" "${FILES_IN_USE_EXE}"
    SetDetailsPrint lastused
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${Do}
        nsExec::ExecToStack '"$PLUGINSDIR\files-in-use.exe" "$COMMONFILES64\VST3\${BUNDLE}" "${CLAP}" "${PRESETS_DIR}" \
            "$INSTDIR\${PRODUCT}.exe" "$INSTDIR\LICENSE.txt" "$INSTDIR\Uninstall.exe" \
            "$0\${PRODUCT}.exe" "$0\LICENSE.txt" "$0\Uninstall.exe" "$SMPROGRAMS\${PRODUCT}.lnk"'
        Pop $1
        Pop $2
        ${If} $1 == 0
            Return
        ${EndIf}
        ${If} ${Silent}
            !insertmacro RefuseSilently "nothing was changed: a program holds files this install replaces; close it and run setup again:$\r$\n$2"
            SetErrorLevel 4
            Quit
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Nothing was changed yet. Close the program that holds these files, then press Retry:$\r$\n$\r$\n$2" IDRETRY +3
        SetErrorLevel 1
        Quit
    ${Loop}
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Install"
    Call CheckFilesAreFree

    ; An older version is removed by its own uninstaller first, so that nothing of it stays behind;
    ; run in place, it cannot remove itself and its folder.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\Uninstall.exe"
        ExecWait '"$0\Uninstall.exe" /S _?=$0'
        Delete "$0\Uninstall.exe"
        !insertmacro RemoveAppFolder "$0"
    ${EndIf}

    SetOutPath "$COMMONFILES64\VST3"
    File /r "${VST3_BUNDLE}"

!ifdef CLAP_FILE
    SetOutPath "$COMMONFILES64\CLAP"
    File "/oname=${CLAP}" "${CLAP_FILE}"
!endif

    SetOutPath "${PRESETS_DIR}"
    !insertmacro InstallPresets

    SetOutPath "$INSTDIR"
    File "/oname=${PRODUCT}.exe" "${STANDALONE_EXE}"
    File "/oname=LICENSE.txt" "${LICENSE_FILE}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
    SectionGetSize 0 $1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer added and nothing else: presets the user saved (in Documents\VST3 Presets,
; or beside the factory ones) stay, and shared folders go only when they are left empty.
Section "Uninstall"
    RMDir /r "$COMMONFILES64\VST3\${BUNDLE}"
    RMDir "$COMMONFILES64\VST3"
    Delete "${CLAP}"
    RMDir "$COMMONFILES64\CLAP"

    !insertmacro RemovePresets
    RMDir "${PRESETS_DIR}"
    RMDir "$APPDATA\VST3 Presets\${COMPANY}"
    RMDir "$APPDATA\VST3 Presets"

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    !insertmacro RemoveAppFolder "$INSTDIR"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
