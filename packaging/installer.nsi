; The Windows installer: the 64-bit plug-in, the 32-bit plug-in or both, each into a VST2
; folder the user can change, the 64-bit CLAP plug-in into a CLAP folder (Common Files\CLAP by
; default), plus the stand-alone program (with a Start menu shortcut),
; qmctl.exe, the user guide and the licences in the program folder, and an uninstaller
; registered in Apps & Features.
;
; Built by scripts/package.sh with:
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder holding the files below> -DOUTFILE=<setup.exe>
; STAGE holds: x64\QuenMarzelController.dll, x86\QuenMarzelController.dll,
; x64\QuenMarzelController.clap (the CLAP plug-in; by default into Common Files\CLAP, where CLAP
; hosts look),
; QuenMarzelController.exe (the 64-bit stand-alone program), qmctl.exe,
; LICENSE, THIRD-PARTY-NOTICES, guide\user-guide.md, the same guide as a web page
; guide\user-guide.html (packaging/guide-html.sh) and the guide's pictures guide\*.png.
;
; One section per component; a plug-in section installs its file into its own folder (a folder
; page each) and notes that folder for the uninstaller. A further plug-in format is one more
; section, folder page and RemovePlugin line.
;
; The 64-bit and the 32-bit DLL have one name, so they never share a folder: the 32-bit folder
; page refuses the 64-bit one and says why, and a silent install given one folder for both
; installs nothing, ends with exit code 2 and writes why as one line to
; %TEMP%\QuenMarzelController-setup.log.
;
; The VST3 plug-in of each width goes into the VST3 folder of the Program Files of that width
; (Common Files\VST3), where every VST3 host looks; STAGE holds its bundles as
; x64\QuenMarzelController.vst3\... and x86\QuenMarzelController.vst3\... .
;
; Silent use: setup.exe /S [/VST64=FOLDER] [/VST32=FOLDER] [/CLAP=FOLDER] [/NO64] [/NO32] [/NOVST3]
;   [/NOCLAP] [/D=PROGRAM FOLDER]
; (/D must come last and takes the rest of the line, as always with these installers).
; The uninstaller removes exactly the files this installer wrote, and the folders it made when
; they are left empty (the named folder only: new parent folders above it stay); settings the
; plug-in wrote (under %LOCALAPPDATA%\Plumvane) stay.

Unicode true
; A 64-bit installer: it runs natively on 64-bit Windows, where both registry views and both
; Program Files folders are at hand. On 32-bit Windows the x86 zip package is the way.
Target amd64-unicode
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION must be defined (see scripts/package.sh)"
!endif
!ifndef STAGE
  !error "STAGE must be defined (see scripts/package.sh)"
!endif
!ifndef OUTFILE
  !error "OUTFILE must be defined (see scripts/package.sh)"
!endif

!define PRODUCT "QuenMarzelController"
!define PUBLISHER "Plumvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST_KEY "SOFTWARE\VST"
!define DLL "QuenMarzelController.dll"
!define CLAP "QuenMarzelController.clap"
!define PROGRAM "QuenMarzelController.exe"
!define SHORTCUT "QUEN Marzel Controller.lnk"
!define GUIDE_SHORTCUT "QUEN Marzel Controller User Guide.lnk"
!define SETUP_LOG "$TEMP\${PRODUCT}-setup.log"
!define VST3_BUNDLE "QuenMarzelController.vst3"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "x64.nsh"

Name "QUEN Marzel Controller ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
ShowInstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "QUEN Marzel Controller"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "QUEN Marzel Controller ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT licence; third-party notices included"

Var Vst64Dir
Var Vst32Dir
Var ClapDir
; "1" when this install made the folder, so the uninstaller takes it away only then.
Var MadeVst64Dir
Var MadeVst32Dir
Var MadeClapDir
Var MadeInstDir
; The uninstaller's confirm page: the plug-in folders its files are removed from.
Var UnPluginFolders
Var MadeVst3_64Dir
Var MadeVst3_32Dir

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE"
!insertmacro MUI_PAGE_COMPONENTS

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnless64
!define MUI_DIRECTORYPAGE_VARIABLE $Vst64Dir
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 64-bit plug-in goes into this VST2 folder. Choose the folder your 64-bit host scans for plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 folder for 64-bit hosts"
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnless32
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE RefuseOneFolderForBoth
!define MUI_DIRECTORYPAGE_VARIABLE $Vst32Dir
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 32-bit plug-in goes into this VST2 folder. Choose the folder your 32-bit host scans for plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST2 folder for 32-bit hosts"
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipUnlessClap
!define MUI_DIRECTORYPAGE_VARIABLE $ClapDir
!define MUI_DIRECTORYPAGE_TEXT_TOP "The CLAP plug-in goes into this folder. CLAP hosts look in Common Files\CLAP."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "CLAP folder for 64-bit hosts"
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_DIRECTORYPAGE_TEXT_TOP "The stand-alone program, qmctl, the user guide and the licences go into this folder, with the uninstaller."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Removes the program, qmctl, the guide and the licences from the folder below, and the plug-in from $UnPluginFolders. Saved settings (%LOCALAPPDATA%\${PUBLISHER}) stay."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Makes a folder (and its parents) and notes in VAR whether it was new.
!macro MakeFolder FOLDER VAR
  StrCpy ${VAR} "0"
  ${IfNot} ${FileExists} "${FOLDER}\*.*"
    StrCpy ${VAR} "1"
  ${EndIf}
  CreateDirectory "${FOLDER}"
  ${IfNot} ${FileExists} "${FOLDER}\*.*"
    Abort "Could not make the folder ${FOLDER}."
  ${EndIf}
!macroend

; Notes a plug-in's folder in the uninstaller's key (64-bit view), so exactly that file goes.
!macro NotePluginFolder DIRVALUE DIR MADEVALUE MADE
  SetRegView 64
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${DIRVALUE}" "${DIR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${MADEVALUE}" "${MADE}"
  SetRegView lastused
!macroend

; Short names: the components list is narrow. The descriptions below say the rest.
Section "64-bit plug-in" Sec64
  !insertmacro MakeFolder "$Vst64Dir" $MadeVst64Dir
  SetOutPath "$Vst64Dir"
  File "${STAGE}\x64\${DLL}"
  !insertmacro NotePluginFolder "Vst64Dir" "$Vst64Dir" "MadeVst64Dir" "$MadeVst64Dir"
SectionEnd

Section "32-bit plug-in" Sec32
  !insertmacro MakeFolder "$Vst32Dir" $MadeVst32Dir
  SetOutPath "$Vst32Dir"
  File "${STAGE}\x86\${DLL}"
  !insertmacro NotePluginFolder "Vst32Dir" "$Vst32Dir" "MadeVst32Dir" "$MadeVst32Dir"
SectionEnd

; A VST3 bundle of one width: FOLDER\QuenMarzelController.vst3\Contents\ARCH\QuenMarzelController.vst3.
!macro InstallVst3 FOLDER ARCH STAGED MADEVAR
  !insertmacro MakeFolder "${FOLDER}" ${MADEVAR}
  SetOutPath "${FOLDER}\${VST3_BUNDLE}\Contents\${ARCH}"
  File "${STAGE}\${STAGED}\${VST3_BUNDLE}\Contents\${ARCH}\${VST3_BUNDLE}"
!macroend

Section "64-bit VST3 plug-in" SecVst3_64
  !insertmacro InstallVst3 "$COMMONFILES64\VST3" "x86_64-win" "x64" $MadeVst3_64Dir
  !insertmacro NotePluginFolder "Vst3_64Dir" "$COMMONFILES64\VST3" "MadeVst3_64Dir" "$MadeVst3_64Dir"
SectionEnd

Section "32-bit VST3 plug-in" SecVst3_32
  !insertmacro InstallVst3 "$COMMONFILES32\VST3" "x86-win" "x86" $MadeVst3_32Dir
  !insertmacro NotePluginFolder "Vst3_32Dir" "$COMMONFILES32\VST3" "MadeVst3_32Dir" "$MadeVst3_32Dir"
SectionEnd

Section "CLAP plug-in" SecClap
  !insertmacro MakeFolder "$ClapDir" $MadeClapDir
  SetOutPath "$ClapDir"
  File "${STAGE}\x64\${CLAP}"
  !insertmacro NotePluginFolder "ClapDir" "$ClapDir" "MadeClapDir" "$MadeClapDir"
SectionEnd

Section "Program, qmctl, guide" SecTools
  SectionIn RO
  !insertmacro MakeFolder "$INSTDIR" $MadeInstDir
  SetOutPath "$INSTDIR"
  File "${STAGE}\${PROGRAM}"
  File "${STAGE}\qmctl.exe"
  File "${STAGE}\LICENSE"
  File "${STAGE}\THIRD-PARTY-NOTICES"
  SetOutPath "$INSTDIR\guide"
  File "${STAGE}\guide\user-guide.md"
  File "${STAGE}\guide\user-guide.html"
  File "${STAGE}\guide\*.png"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  ; A shortcut starts in the output folder at the time it is made: the program's own folder.
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\${PROGRAM}"
  CreateShortCut "$SMPROGRAMS\${GUIDE_SHORTCUT}" "$INSTDIR\guide\user-guide.html"

  ; Apps & Features, in the 64-bit view where Windows looks for a 64-bit program. The folders
  ; written to are kept here too, so the uninstaller removes exactly what was installed.
  SetRegView 64
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "QUEN Marzel Controller ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKLM "${UNINSTALL_KEY}" "MadeInstDir" "$MadeInstDir"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${Sec64} "The VST2 plug-in for 64-bit hosts (most current DAWs)."
  !insertmacro MUI_DESCRIPTION_TEXT ${Sec32} "The VST2 plug-in for 32-bit hosts, or for a bridge that loads 32-bit plug-ins. It goes into a folder of its own: it has the 64-bit plug-in's file name."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3_64} "The VST3 plug-in for 64-bit hosts, into Common Files\VST3: the same plug-in for DAWs that load VST3 (a host that loads both formats lists it twice)."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3_32} "The VST3 plug-in for 32-bit hosts, into Common Files (x86)\VST3."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecClap} "The CLAP plug-in for 64-bit CLAP hosts (Bitwig Studio, REAPER, FL Studio), into the common CLAP folder."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecTools} "The stand-alone program (the controller without a DAW, in the Start menu), qmctl.exe (saved states without a host), the user guide (in the Start menu) and the licences."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The folder a host registered for VST2 plug-ins in one registry view, or DEFAULT.
!macro RegisteredVstFolder VIEW DEFAULT OUT
  SetRegView ${VIEW}
  ReadRegStr ${OUT} HKLM "${VST_KEY}" "VSTPluginsPath"
  ${If} ${OUT} == ""
    StrCpy ${OUT} "${DEFAULT}"
  ${EndIf}
  SetRegView lastused
!macroend

; The 32-bit Program Files folder: the 64-bit view names it (a 32-bit view may lack the value,
; and then the installer's own default would be the 64-bit folder), else the environment does.
!macro ProgramFiles32 OUT
  SetRegView 64
  ReadRegStr ${OUT} HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion" "ProgramFilesDir (x86)"
  SetRegView lastused
  ${If} ${OUT} == ""
    ReadEnvStr ${OUT} "ProgramFiles(x86)"
  ${EndIf}
  ${If} ${OUT} == ""
    StrCpy ${OUT} "$PROGRAMFILES32"
  ${EndIf}
!macroend

; A folder as the system resolves it, without a closing backslash, for comparing two.
!macro ComparableFolder IN OUT
  GetFullPathName ${OUT} "${IN}"
  ${If} ${OUT} == ""
    StrCpy ${OUT} "${IN}"
  ${EndIf}
  ${Do}
    StrCpy $R7 ${OUT} 1 -1
    ${If} $R7 != "\"
      ${Break}
    ${EndIf}
    StrCpy ${OUT} ${OUT} -1
  ${Loop}
!macroend

; $R9: why the chosen plug-in folders cannot be used, or empty when they can. Both DLLs have
; one name, so one folder for both would keep only the second. (StrCmp ignores case, as
; Windows folder names do.)
Function WhyNotTheseFolders
  StrCpy $R9 ""
  ${If} ${SectionIsSelected} ${Sec64}
  ${AndIf} ${SectionIsSelected} ${Sec32}
    !insertmacro ComparableFolder $Vst64Dir $R5
    !insertmacro ComparableFolder $Vst32Dir $R6
    ${If} $R5 == $R6
      StrCpy $R9 "The 32-bit and the 64-bit plug-in cannot go into one folder ($R5): both files are named ${DLL}, so the second would replace the first. Choose another folder for the 32-bit plug-in."
    ${EndIf}
  ${EndIf}
FunctionEnd

Function RefuseOneFolderForBoth
  Call WhyNotTheseFolders
  ${If} $R9 != ""
    MessageBox MB_ICONEXCLAMATION|MB_OK "$R9"
    Abort  ; stays on this page
  ${EndIf}
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "This installer needs 64-bit Windows. On 32-bit Windows, use the windows-x86 zip package." /SD IDOK
    Abort
  ${EndIf}
  !insertmacro RegisteredVstFolder 64 "$PROGRAMFILES64\VSTPlugins" $Vst64Dir
  !insertmacro ProgramFiles32 $R0
  !insertmacro RegisteredVstFolder 32 "$R0\VSTPlugins" $Vst32Dir
  ; A host that registered one folder in both views: the 32-bit plug-in cannot go there too.
  !insertmacro ComparableFolder $Vst64Dir $R5
  !insertmacro ComparableFolder $Vst32Dir $R6
  ${If} $R5 == $R6
    StrCpy $Vst32Dir "$R0\VSTPlugins"
  ${EndIf}
  StrCpy $ClapDir "$COMMONFILES64\CLAP"

  ; Command-line choices, for silent installs.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/VST64=" $R1
  ${IfNot} ${Errors}
    StrCpy $Vst64Dir $R1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/VST32=" $R1
  ${IfNot} ${Errors}
    StrCpy $Vst32Dir $R1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CLAP=" $R1
  ${IfNot} ${Errors}
    StrCpy $ClapDir $R1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NOCLAP" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecClap}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NO64" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${Sec64}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NO32" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${Sec32}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/NOVST3" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecVst3_64}
    !insertmacro UnselectSection ${SecVst3_32}
  ${EndIf}

  ; Silent: no page can ask again, so refuse before anything is written.
  ${If} ${Silent}
    Call WhyNotTheseFolders
    ${If} $R9 != ""
      FileOpen $R1 "${SETUP_LOG}" a
      FileSeek $R1 0 END
      FileWrite $R1 "${PRODUCT} setup: nothing installed: $R9$\r$\n"
      FileClose $R1
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function SkipUnless64
  ${IfNot} ${SectionIsSelected} ${Sec64}
    Abort
  ${EndIf}
FunctionEnd

Function SkipUnless32
  ${IfNot} ${SectionIsSelected} ${Sec32}
    Abort
  ${EndIf}
FunctionEnd

Function SkipUnlessClap
  ${IfNot} ${SectionIsSelected} ${SecClap}
    Abort
  ${EndIf}
FunctionEnd

; Removes one installed plug-in and its folder if this installer made it and it is now empty.
!macro RemovePlugin DIRVALUE MADEVALUE FILE
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${DIRVALUE}"
  ${If} $0 != ""
    Delete "$0\${FILE}"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "${MADEVALUE}"
    ${If} $1 == "1"
      RMDir "$0"
    ${EndIf}
  ${EndIf}
!macroend

; The confirm page names every plug-in folder a file is removed from.
!macro NoteUninstalledFolder DIRVALUE
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${DIRVALUE}"
  ${If} $0 != ""
  ${AndIf} $UnPluginFolders != ""
    StrCpy $UnPluginFolders "$UnPluginFolders and $0"
  ${ElseIf} $0 != ""
    StrCpy $UnPluginFolders "$0"
  ${EndIf}
!macroend

Function un.onInit
  SetRegView 64
  StrCpy $UnPluginFolders ""
  !insertmacro NoteUninstalledFolder "Vst64Dir"
  !insertmacro NoteUninstalledFolder "Vst32Dir"
  !insertmacro NoteUninstalledFolder "Vst3_64Dir"
  !insertmacro NoteUninstalledFolder "Vst3_32Dir"
  !insertmacro NoteUninstalledFolder "ClapDir"
  ${If} $UnPluginFolders == ""
    StrCpy $UnPluginFolders "no folder (no plug-in was installed)"
  ${EndIf}
FunctionEnd

; Removes one installed VST3 bundle, its folders when left empty, and the VST3 folder if this
; installer made it and it is now empty.
!macro RemoveVst3 DIRVALUE MADEVALUE ARCH
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "${DIRVALUE}"
  ${If} $0 != ""
    Delete "$0\${VST3_BUNDLE}\Contents\${ARCH}\${VST3_BUNDLE}"
    RMDir "$0\${VST3_BUNDLE}\Contents\${ARCH}"
    RMDir "$0\${VST3_BUNDLE}\Contents"
    RMDir "$0\${VST3_BUNDLE}"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "${MADEVALUE}"
    ${If} $1 == "1"
      RMDir "$0"
    ${EndIf}
  ${EndIf}
!macroend

Section "Uninstall"
  SetRegView 64
  !insertmacro RemovePlugin "Vst64Dir" "MadeVst64Dir" "${DLL}"
  !insertmacro RemovePlugin "Vst32Dir" "MadeVst32Dir" "${DLL}"
  !insertmacro RemovePlugin "ClapDir" "MadeClapDir" "${CLAP}"
  !insertmacro RemoveVst3 "Vst3_64Dir" "MadeVst3_64Dir" "x86_64-win"
  !insertmacro RemoveVst3 "Vst3_32Dir" "MadeVst3_32Dir" "x86-win"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${SHORTCUT}"
  Delete "$SMPROGRAMS\${GUIDE_SHORTCUT}"
  Delete "$INSTDIR\${PROGRAM}"
  Delete "$INSTDIR\qmctl.exe"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES"
  Delete "$INSTDIR\guide\user-guide.md"
  Delete "$INSTDIR\guide\user-guide.html"
  Delete "$INSTDIR\guide\*.png"
  RMDir "$INSTDIR\guide"
  Delete "$INSTDIR\uninstall.exe"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "MadeInstDir"
  ${If} $1 == "1"
    RMDir "$INSTDIR"
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
