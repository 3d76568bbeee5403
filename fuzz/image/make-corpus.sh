#!/bin/sh
# Seed corpus of the image fuzz targets, made by ovimage.
#   make-corpus.sh OVIMAGE CORPUS_ROOT
# writes CORPUS_ROOT/fuzz_block_image, .../fuzz_container_image and
# .../fuzz_image_header. Each fuzz input starts with one selector byte (see
# the targets), so the files are prefixed with it.
set -eu
ovimage=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/fuzz_block_image" "$root/fuzz_container_image" "$root/fuzz_image_header"

n=0
for ext in ovtp 68p 34p 681p 682p 341p 342p 86p 45p; do
  for args in "--records 2" "--records 3 --ext1 2 --ext2 1 --ext3 1 --ext4 1" \
              "--records 1 --ext3 2" "--layout old --records 2 --ext4 1" \
              "--records 2 --customer 7 --touch 5 --interface R"; do
    n=$((n + 1))
    "$ovimage" build "$work/i$n.$ext" $args > /dev/null
    selector='\000'
    [ "$ext" = 45p ] && selector='\001'
    { printf "$selector"; cat "$work/i$n.$ext"; } > "$root/fuzz_block_image/seed$n"
    head -c 54 "$work/i$n.$ext" > "$root/fuzz_image_header/seed$n"
  done
done
for args in "--records 2 --sections 1" "--records 3 --sections 2,0,1" "--records 1 --header-size 80 --sections 1,1" \
            "--records 4 --sections 3,32,0,5" "--records 1 --sections 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"; do
  n=$((n + 1))
  "$ovimage" build "$work/c$n.66p" $args > /dev/null
  { printf '\000'; cat "$work/c$n.66p"; } > "$root/fuzz_container_image/seed$n"
done
