#!/usr/bin/env bash
# Builds the station's installer of one architecture with wixl:
#
#   installer/build-msi.sh ARCH VERSION FOLDER OUTPUT
#
# ARCH is x64 or x86, VERSION the program's version, FOLDER holds the four
# executables and README.txt, OUTPUT is the .msi to write. The upgrade code
# is the one written in installer/overta-tools.wxs for ARCH; the product code
# is derived from it and VERSION (a name-based UUID, RFC 4122 version 5), so
# a version always has the same code and the next version another one.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 x64|x86 VERSION FOLDER OUTPUT" >&2
  exit 2
fi
arch=$1 version=$2 folder=$3 output=$4
here=$(cd "$(dirname "$0")" && pwd)
source=$here/overta-tools.wxs

upgrade_code=$(sed -n "/\$(var.Arch) = $arch ?>/,/<?endif ?>/s/.*UpgradeCode = \"\([^\"]*\)\".*/\1/p" "$source")
[ -n "$upgrade_code" ] || { echo "$0: no upgrade code for $arch in $source" >&2; exit 2; }

# SHA-1 of the namespace's 16 bytes and the name; version 5 and the RFC's
# variant in their bits.
hash=$( { printf '%b' "$(sed 's/../\\x&/g' <<< "${upgrade_code//-/}")"; printf '%s' "$version"; } \
  | sha1sum | cut -c1-32)
variant=$(printf '%x' $(( (0x${hash:16:1} & 0x3) | 0x8 )))
product_code=$(printf '%s-%s-5%s-%s%s-%s' "${hash:0:8}" "${hash:8:4}" "${hash:13:3}" "$variant" "${hash:17:3}" \
  "${hash:20:12}" | tr a-f A-F)

# wixl finds the files by names relative to where it runs.
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
cd "$folder"
wixl -a "$arch" -D Arch="$arch" -D Version="$version" -D ProductCode="$product_code" -D SourceFolder=. \
  -o "$output" "$source"
