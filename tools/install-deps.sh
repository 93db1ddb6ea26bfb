#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing,
# with apt-get (through sudo when not run as root), and says so in one line;
# apt's own output goes to build-logs/apt.log (or $OSTRAFEL_LOGS/apt.log).
# Without root and without a usable sudo it names the missing packages and
# the one command that installs them, and fails.
#
# usage: tools/install-deps.sh PACKAGE...
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

command="apt-get install ${missing[*]}"
as_root=()
if [ "$(id -u)" != 0 ]; then
  # sudo asks for a password only where someone can answer.
  if command -v sudo > /dev/null && { sudo -n true 2> /dev/null || [ -t 0 ]; }; then
    as_root=(sudo)
  else
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    if command -v sudo > /dev/null; then
      echo "  sudo $command" >&2
    else
      echo "  su -c '$command'" >&2
    fi
    exit 1
  fi
fi

# The password, where sudo asks for one, once and before the quiet steps;
# the two apt-get calls below then run on it.
if [ ${#as_root[@]} != 0 ] && ! sudo -n true 2> /dev/null; then
  echo "installing ${missing[*]} needs root: sudo asks for your password"
  sudo -v || exit 1
fi

logs=${OSTRAFEL_LOGS:-$root/build-logs}
mkdir -p "$logs"
log=$logs/apt.log
export DEBIAN_FRONTEND=noninteractive
printf 'installing %s (apt-get; its output in %s) ... ' "${missing[*]}" "$log"
start=$SECONDS
# Others may hold the package manager's lock for a while: wait for it.
if ! { echo "== $command" && "${as_root[@]}" apt-get update -o DPkg::Lock::Timeout=600 &&
  "${as_root[@]}" apt-get install -y -o DPkg::Lock::Timeout=600 "${missing[@]}"; } >> "$log" 2>&1 < /dev/null; then
  echo "FAILED; the last lines of $log:"
  tail -n 20 "$log" | sed 's/^/  | /'
  exit 1
fi
echo "done ($((SECONDS - start)) s)"
