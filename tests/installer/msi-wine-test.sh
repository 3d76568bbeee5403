#!/usr/bin/env bash
# The station installer under Wine, in a Wine prefix of this test's own:
#
#   msi-wine-test.sh   with the environment
#     EXES          the four executables of this build
#     README        docs/windows-station.txt
#     VERSION       the program's version
#     INSTALLER     the installer/ folder (build-msi.sh, check-msi.sh)
#     WINE_RUN      scripts/wine-run.sh
#
# Builds the x64 installer of this build's tools at VERSION and one of a
# newer version (the fourth field one higher, a "same version" to Windows
# Installer, whose oVertaUpdate.exe differs), both checked with msiinfo. Then:
# msiexec /i installs the files into C:\oVerta\ with a Start-menu entry; the
# station puts its own files there; the newer installer replaces the
# executables, the older product is gone and the station's files are as they
# were; msiexec /x removes what it installed and leaves the station's files.
# Everything is in a folder of its own under TMPDIR, removed at the end
# unless the test failed.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/overta-msi.XXXXXX")
prefix=$work/prefix
failed=1
server=
cleanup() {
  if [ -n "$server" ]; then "$WINE_RUN" --stop "$prefix" || true; fi
  if [ $failed = 0 ]; then rm -rf "$work"; else echo "kept for reading: $work" >&2; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The next version: the last field one higher.
newer=${VERSION%.*}.$((${VERSION##*.} + 1))
for stage in older newer; do
  mkdir -p "$work/$stage"
  # shellcheck disable=SC2086
  cp $EXES "$work/$stage/"
  sed 's/$/\r/' "$README" > "$work/$stage/README.txt"
done
# Bytes after an executable's image change the file, not what it runs.
printf 'built as %s\n' "$newer" >> "$work/newer/oVertaUpdate.exe"
"$INSTALLER/build-msi.sh" x64 "$VERSION" "$work/older" "$work/older.msi"
"$INSTALLER/build-msi.sh" x64 "$newer" "$work/newer" "$work/newer.msi"
"$INSTALLER/check-msi.sh" "$work/older.msi" x64 "$VERSION" || fail "the installer of $VERSION"
"$INSTALLER/check-msi.sh" "$work/newer.msi" x64 "$newer" || fail "the installer of $newer"
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' '$1 == "ProductCode" { print $2 }'; }
older_code=$(product_code "$work/older.msi")
newer_code=$(product_code "$work/newer.msi")
[ "$older_code" != "$newer_code" ] || fail "both versions have the product code $older_code"
[ "$older_code" = "$(product_code "$work/older.msi")" ] || fail "the product code changes with each build"

"$WINE_RUN" --server "$prefix"
server=1
wine() { "$WINE_RUN" "$prefix" "$@"; }
# msiexec STEP ARGUMENT...: quiet, its log in STEP.log.
msiexec() {
  local step=$1 code=0
  shift
  wine msiexec "$@" /qn /l*v "Z:$work/$step.log" || code=$?
  [ $code = 0 ] || fail "msiexec $* ended with $code: $(iconv -f UTF-16 -t UTF-8 "$work/$step.log" 2> /dev/null | tail -20)"
}
installed() { wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" > /dev/null 2>&1; }
folder=$prefix/drive_c/oVerta
tools=(oVertaUpdate.exe oVerta8350Suite.exe ovimage.exe ovhistory.exe README.txt)
# Wine puts a per-machine Start-menu entry in the common or the user's menu.
shortcut() { find "$prefix/drive_c" -path '*/Start Menu/Programs/oVertaUpdate.lnk' | head -1; }

msiexec install /i "Z:$work/older.msi"
for tool in "${tools[@]}"; do
  cmp "$work/older/$tool" "$folder/$tool" || fail "$tool is not installed in C:\\oVerta\\ as built"
done
[ -n "$(shortcut)" ] || fail "no Start-menu entry for oVertaUpdate"
installed "$older_code" || fail "$VERSION is not registered as installed"
# The installed tool runs from its folder.
said=$(cd "$folder" && wine ./ovimage.exe --help 2>&1 | tr -d '\r') || fail "ovimage.exe does not run: $said"

# What the station writes there: settings, a log, the maker's library.
station=(oVertaUpdate.ini TS_Log.txt FW_UpdateResult.txt HidBridge.dll)
for file in "${station[@]}"; do
  printf 'the station'"'"'s own %s\r\n' "$file" > "$folder/$file"
  cp "$folder/$file" "$work/$file.before"
done

msiexec upgrade /i "Z:$work/newer.msi"
cmp "$work/newer/oVertaUpdate.exe" "$folder/oVertaUpdate.exe" || fail "the upgrade left the older oVertaUpdate.exe"
for tool in "${tools[@]}"; do
  cmp "$work/newer/$tool" "$folder/$tool" || fail "$tool is not the newer version's"
done
installed "$newer_code" || fail "$newer is not registered as installed"
! installed "$older_code" || fail "$VERSION is still installed beside $newer"
for file in "${station[@]}"; do
  cmp "$work/$file.before" "$folder/$file" || fail "the upgrade changed the station's $file"
done

msiexec removal /x "Z:$work/newer.msi"
for tool in "${tools[@]}"; do
  [ ! -e "$folder/$tool" ] || fail "the removal left $tool"
done
[ -z "$(shortcut)" ] || fail "the removal left the Start-menu entry $(shortcut)"
! installed "$newer_code" || fail "$newer is still registered after its removal"
for file in "${station[@]}"; do
  cmp "$work/$file.before" "$folder/$file" || fail "the removal changed the station's $file"
done
failed=0
echo "PASS: install, upgrade to $newer, removal"
