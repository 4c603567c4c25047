; The Windows installer, tideload-setup-<version>.exe, made by
; scripts/package-windows:
;   makensis -DVERSION=0.1.0 -DSTAGE=<folder> -DOUTFILE=<installer> -DICON=<tideload.ico> tideload.nsi
; STAGE holds the programs and README.txt; ICON is the programs' own icon
; (apps/tideload.ico), shown by the installer and the uninstaller.
;
; It installs for everyone (C:\Program Files\tideload, administrators only) or
; for the user alone (%LOCALAPPDATA%\Programs\tideload, no administrator
; needed); an administrator chooses on the first page, a silent install takes
; /AllUsers (the default for an administrator) or /CurrentUser. It refuses to
; replace programs that are running, and asks before it replaces a newer
; version (a silent install does not replace it).
; Our wine is 64-bit only, and so are the programs: a 64-bit installer.
Target amd64-unicode

!ifndef VERSION | STAGE | OUTFILE | ICON
  !error "define VERSION, STAGE, OUTFILE and ICON (scripts/package-windows does)"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tideload"

; Elevated where the account may be; a standard account installs for itself.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "tideload"
; A second install goes where the first of its kind went, and an
; administrator is first offered the kind found installed.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODEPAGE_TEXT_TOP \
  "Install tideload for every user of this computer, or for you alone (no administrator rights are needed for that)."
!define MULTIUSER_INSTALLMODEPAGE_TEXT_ALLUSERS "For everyone (in Program Files)"
!define MULTIUSER_INSTALLMODEPAGE_TEXT_CURRENTUSER "Just for me (in my own Programs folder)"
!include MultiUser.nsh
!include LogicLib.nsh
!include WordFunc.nsh

Name "tideload ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
SetCompressor /SOLID lzma
; The installer's own window is not bitmap-stretched above 100 %, as the
; programs' windows are not (apps/tideload.manifest).
ManifestDPIAware true

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "tideload"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "tideload ${VERSION} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "tideload developers"

; The folder given with /D=, which the install mode would otherwise replace.
Var GivenFolder

!insertmacro MULTIUSER_PAGE_INSTALLMODE
Page directory "" "" CheckTarget
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  StrCpy $GivenFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
  ${EndIf}
  ; Without pages the target is known now; a refusal ends the setup.
  ${If} ${Silent}
    Call CheckTarget
  ${EndIf}
FunctionEnd

; Leaving the folder page (or, silently, at the start): Abort keeps the page
; or ends the silent setup.
Function CheckTarget
  Call RefuseRunningPrograms
  Call AskBeforeDowngrade
FunctionEnd

; A program that runs cannot be replaced: Windows refuses to open its file for
; writing, and the setup would stop halfway, old programs beside new ones.
!macro RefuseIfRunning PROGRAM
  ${If} ${FileExists} "$INSTDIR\${PROGRAM}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${PROGRAM}" a
    ${If} ${Errors}
      MessageBox MB_OK|MB_ICONSTOP \
        "${PROGRAM} is running from $INSTDIR and cannot be replaced.$\r$\n$\r$\nClose it, and every other tideload program started from that folder, then try again." \
        /SD IDOK
      Abort
    ${EndIf}
    FileClose $0
  ${EndIf}
!macroend

Function RefuseRunningPrograms
  !insertmacro RefuseIfRunning "tideload.exe"
  !insertmacro RefuseIfRunning "tideboot.exe"
  !insertmacro RefuseIfRunning "tideload-cli.exe"
FunctionEnd

; A newer version installed in the same kind of install is replaced only when
; the user says so; No is the default, and the answer of a silent setup.
Function AskBeforeDowngrade
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 == ""
    Return
  ${EndIf}
  ${VersionCompare} "$0" "${VERSION}" $1
  ${If} $1 == 1
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
      "tideload $0 is installed, a newer version than this setup's ${VERSION}.$\r$\n$\r$\nReplace it with the older version ${VERSION}?" \
      /SD IDNO IDYES replace
    Abort
    replace:
  ${EndIf}
FunctionEnd

Section "tideload"
  SetOutPath "$INSTDIR"
  File "${STAGE}/tideload.exe"
  File "${STAGE}/tideboot.exe"
  File "${STAGE}/tideload-cli.exe"
  File "${STAGE}/sbintool.exe"
  File "${STAGE}/nmeadump.exe"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcuts start in the install folder, beside which the programs look
  ; for Bin\ and Bin\Firmware.csv. $SMPROGRAMS and SHCTX follow the install
  ; mode: everyone's Start menu and HKLM, or the user's and HKCU.
  CreateDirectory "$SMPROGRAMS\tideload"
  CreateShortCut "$SMPROGRAMS\tideload\tideload.lnk" "$INSTDIR\tideload.exe" "" \
    "$INSTDIR\tideload.exe" 0 SW_SHOWNORMAL "" "Upgrade the firmware of a Class A AIS transponder"
  CreateShortCut "$SMPROGRAMS\tideload\tideboot.lnk" "$INSTDIR\tideboot.exe" "" \
    "$INSTDIR\tideboot.exe" 0 SW_SHOWNORMAL "" "Upgrade the bootloaders of a Class A AIS transponder"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "tideload"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "tideload developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tideload.exe"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The uninstaller belongs to the install it lies in: the user's when the
; user's entry names its folder, everyone's otherwise.
Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Call un.MultiUser.InstallMode.CurrentUser
  ${Else}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
      Call un.MultiUser.InstallMode.AllUsers
    ${EndIf}
  ${EndIf}
FunctionEnd

; Removes what the installer wrote and nothing else: the firmware a technician
; put into Bin\ stays, and with it the install folder.
Section "Uninstall"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  Delete "$SMPROGRAMS\tideload\tideload.lnk"
  Delete "$SMPROGRAMS\tideload\tideboot.lnk"
  RMDir "$SMPROGRAMS\tideload"

  Delete "$INSTDIR\tideload.exe"
  Delete "$INSTDIR\tideboot.exe"
  Delete "$INSTDIR\tideload-cli.exe"
  Delete "$INSTDIR\sbintool.exe"
  Delete "$INSTDIR\nmeadump.exe"
  Delete "$INSTDIR\README.txt"
  ; Last, so that a script waiting for the uninstaller can watch for it.
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
