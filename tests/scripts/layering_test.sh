#!/usr/bin/env bash
# The core's layers: src/lib includes nothing of the controller, screens, entry or probe, and
# src/ui nothing of the controller.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
fail=0
bad="$(grep -rnE '#include "(app|ui|main|probe)/' "$ROOT/src/lib")" && { echo "src/lib reaches up:"; echo "$bad"; fail=1; }
bad="$(grep -rnE '#include "(app|main|probe)/' "$ROOT/src/ui")" && { echo "src/ui reaches up:"; echo "$bad"; fail=1; }
bad="$(find "$ROOT/src" -type f \( -name '*.h' -o -name '*.cpp' \) | grep -E '/[^/]*[A-Z-][^/]*$')" && { echo "file names not in lower case with underscores:"; echo "$bad"; fail=1; }
[ $fail = 0 ] && echo "layers ok"
exit $fail
