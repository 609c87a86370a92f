#!/usr/bin/env bash
# What Explorer shows of the program file: the icon in every size from 16 to
# 256 pixels, and the version resource with name, version and publisher.
#   resources.sh PROGRAM
set -euo pipefail
program=${1:?dipswitch.exe}
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

wrestool --extract --type=group_icon --name=MAINICON --output="$scratch/icon.ico" "$program" \
  || fail "no icon MAINICON"
sizes=$(icotool --list "$scratch/icon.ico" | sed -nE 's/.*--width=([0-9]+) --height=([0-9]+).*/\1x\2/p' | sort -n | tr '\n' ' ')
[ "$sizes" = "16x16 24x24 32x32 48x48 64x64 128x128 256x256 " ] || fail "icon sizes: $sizes"

wrestool --extract --raw --type=version "$program" >"$scratch/version" || fail "no version resource"
version="|$(strings -el "$scratch/version" | tr '\n' '|')"
for pair in "FileDescription|DIP Switch Calculator" "FileVersion|1.0.0" "ProductName|dipswitch" \
            "CompanyName|The dipswitch team" "OriginalFilename|dipswitch.exe"; do
  [[ "$version" == *"|$pair|"* ]] || fail "version resource lacks $pair: $version"
done
echo "icon $sizes; version resource: $version"
