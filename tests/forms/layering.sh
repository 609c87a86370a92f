#!/usr/bin/env bash
# The platform layer reads bottom-up: its build list names each unit (a .cpp
# with its .h, or the .cpp of each desktop: unit_linux.cpp, unit_windows.cpp)
# after every unit it includes, so no two units include each other, directly
# or round a circle.
set -euo pipefail
forms=${1:?forms folder}
mapfile -t order < <(grep -oE '^\s+[a-z]+\.h' "$forms/CMakeLists.txt" | tr -d ' ' | sed 's/\.h$//')
declare -A position
for i in "${!order[@]}"; do position[${order[$i]}]=$i; done

status=0
for unit in "${order[@]}"; do
  for file in "$forms/$unit.h" "$forms/$unit.cpp" "$forms/${unit}"_*.cpp; do
    [ -f "$file" ] || continue
    for used in $(grep -oE '^#include "[a-z]+\.h"' "$file" | sed -E 's/.*"([a-z]+)\.h"/\1/'); do
      [ "$used" = "$unit" ] && continue
      if [ -z "${position[$used]+set}" ]; then
        echo "$file includes $used.h, which the build list does not name"; status=1
      elif [ "${position[$used]}" -ge "${position[$unit]}" ]; then
        echo "$file includes $used.h, which stands above it"; status=1
      fi
    done
  done
done
[ $status -eq 0 ] && echo "${#order[@]} units, each including only units below it"
exit $status
