#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing.
set -eu
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -o DPkg::Lock::Timeout=600 >/dev/null
"${as_root[@]}" apt-get install -y -o DPkg::Lock::Timeout=600 "${missing[@]}"
