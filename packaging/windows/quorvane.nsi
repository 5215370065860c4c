; The Windows installer: the programs, the sample program folder and its sounds under Program
; Files, a Start-menu entry and an uninstaller listed among the installed programs. It installs
; and uninstalls silently with /S. The teacher's own folder (Documents\Quorvane), which the
; programs make on their first start, is never touched.
;
; Made by scripts/windows-installer.sh:
;   makensis -INPUTCHARSET UTF8 -DSTAGE=<install tree> -DOUTFILE=<setup.exe> -DICON=<icon.ico>
;            -DFILES=<files.nsh> -DREMOVE=<remove.nsh> -DSIZE_KB=<n> quorvane.nsi
; files.nsh installs every file of the install tree; remove.nsh deletes those files and then
; their folders when empty, so nothing else in the folder is removed.
; A 64-bit installer for 64-bit programs (and one that Wine's 64-bit loader runs alone).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include x64.nsh

!define VERSION "1.00"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane"

Name "Quorvane"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quorvane"
BrandingText "Quorvane ${VERSION}"

VIProductVersion "1.0.0.0"
VIFileVersion "1.0.0.0"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

VIAddVersionKey /LANG=${LANG_SPANISH} "ProductName" "Quorvane"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileDescription" "Instalación de Quorvane"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "LegalCopyright" "GPL-3.0-or-later"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "Quorvane necesita Windows de 64 bits." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Quorvane"
    SetShellVarContext all
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\desinstalar.exe"
    CreateShortcut "$SMPROGRAMS\Quorvane.lnk" "$INSTDIR\bin\quorvane.exe" "" \
        "$INSTDIR\bin\quorvane.exe" 0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quorvane"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Equipo de Quorvane"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\quorvane.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Quorvane.lnk"
    !include "${REMOVE}"
    Delete "$INSTDIR\desinstalar.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
