; The Windows installer, tideload-setup-<version>.exe, made by
; scripts/package-windows:
;   makensis -DVERSION=0.1.0 -DSTAGE=<folder> -DOUTFILE=<installer> -DICON=<tideload.ico> tideload.nsi
; STAGE holds the programs and README.txt; ICON is the programs' own icon
; (apps/tideload.ico), shown by the installer and the uninstaller.
; Our wine is 64-bit only, and so are the programs: a 64-bit installer.
Target amd64-unicode

!ifndef VERSION | STAGE | OUTFILE | ICON
  !error "define VERSION, STAGE, OUTFILE and ICON (scripts/package-windows does)"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\tideload"

Name "tideload ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\tideload"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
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

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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
  ; for Bin\ and Bin\Firmware.csv.
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\tideload"
  CreateShortCut "$SMPROGRAMS\tideload\tideload.lnk" "$INSTDIR\tideload.exe" "" \
    "$INSTDIR\tideload.exe" 0 SW_SHOWNORMAL "" "Upgrade the firmware of a Class A AIS transponder"
  CreateShortCut "$SMPROGRAMS\tideload\tideboot.lnk" "$INSTDIR\tideboot.exe" "" \
    "$INSTDIR\tideboot.exe" 0 SW_SHOWNORMAL "" "Upgrade the bootloaders of a Class A AIS transponder"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "tideload"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "tideload developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tideload.exe"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes what the installer wrote and nothing else: the firmware a technician
; put into Bin\ stays, and with it the install folder.
Section "Uninstall"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  SetShellVarContext all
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
