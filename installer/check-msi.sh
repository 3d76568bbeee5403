#!/usr/bin/env bash
# Checks a station installer as msiinfo reads it:
#
#   installer/check-msi.sh MSI x64|x86 VERSION
#
# its files are the four executables and README.txt and nothing else (never
# the tests' HidBridge.dll or devcon.exe), its upgrade code is the fixed one
# of ARCH, its ProductVersion is VERSION, its package is of ARCH, and the
# command that opens the folder to the station's users takes nothing from
# the installer's properties. Prints what is wrong and exits 1.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 MSI x64|x86 VERSION" >&2
  exit 2
fi
msi=$1 arch=$2 version=$3
# A station's installed tools are found by these codes, from the first
# installer on: they never change (installer/overta-tools.wxs).
case $arch in
  x64) upgrade_code='{7AB7C272-3E43-44F7-8400-583226577561}' platform=x64 ;;
  x86) upgrade_code='{075E0A94-F55F-486B-98D3-B10EE004D58B}' platform=Intel ;;
  *) echo "usage: $0 MSI x64|x86 VERSION" >&2; exit 2 ;;
esac
status=0
wrong() { echo "$msi: $*" >&2; status=1; }
# A table's rows without the three lines of column names, types and key.
rows() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r'; }
property() { rows Property | awk -F '\t' -v name="$1" '$1 == name { print $2 }'; }

files=$(rows File | cut -f 3 | sed 's/.*|//' | sort | tr '\n' ' ')
[ "$files" = "README.txt oVerta8350Suite.exe oVertaUpdate.exe ovhistory.exe ovimage.exe " ] \
  || wrong "holds the files $files"
[ "$(property UpgradeCode)" = "$upgrade_code" ] || wrong "upgrade code $(property UpgradeCode), not $upgrade_code"
upgrades=$(rows Upgrade | cut -f 1 | sort -u | tr '\n' ' ')
[ "$upgrades" = "$upgrade_code " ] || wrong "replaces the products of $upgrades"
[ "$(property ProductVersion)" = "$version" ] || wrong "ProductVersion $(property ProductVersion), not $version"
template=$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')
[ "$template" = "$platform;1033" ] || wrong "a package for $template, not $platform"
command=$(rows CustomAction | awk -F '\t' '$1 == "LetUsersWriteTheFolder" { print $4 }')
[ "$command" = '"C:\oVerta" /grant *S-1-5-32-545:(OI)(CI)M' ] || wrong "opens the folder with: $command"
exit $status
