#!/usr/bin/env bash
# Each line of the file: target|source folder|its link libraries. A target that
# links JsonCpp must include it somewhere in its sources.
set -uo pipefail
status=0
while IFS='|' read -r target folder links; do
  [ -n "$target" ] || continue
  case ";$links;" in
    *JSONCPP*)
      if ! grep -rqsE '#include *[<"]json/' "$folder"; then
        echo "FAIL: $target links JsonCpp but no source in $folder includes it" >&2
        status=1
      fi
      ;;
  esac
done <"$1"
[ "$status" -eq 0 ] && echo "ok"
exit "$status"
