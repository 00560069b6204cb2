#!/usr/bin/env bash
# Installs what is missing, builds and starts Tarnwick.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
exec "$here/build/tarnwick" "$@"
