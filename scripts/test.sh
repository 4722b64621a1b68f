#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (no display needed).
#
# The run is made as a pretend user who keeps VELTO_REGISTRY, VELTO_DRIVES and
# VELTO_LOCK_DIR (and the box log, HOME and the XDG folders) set, with a console of
# theirs running (its single-instance lock held by another process): every test must
# pass and leave that user's files byte for byte as they were.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

user=$(mktemp -d /tmp/velto-pretend-user-XXXXXX)
holder=
cleanup() {
  if [ -n "$holder" ]; then
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
  fi
  rm -rf "$user"
}
trap cleanup EXIT

mkdir -p "$user/config/velto2000" "$user/data" "$user/drives/c/Q-Tor" "$user/lock"
mkdir -m 700 "$user/runtime"
cat >"$user/config/velto2000/registry.reg" <<'STORE'
REGEDIT4

[HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM]
"/tmp/velto-com1"="COM1"

[HKEY_LOCAL_MACHINE\SOFTWARE\KTL\Velto2000\Config]
"ComNum"=dword:00000001
"Path"="C:\\Q-Tor"
STORE
printf '[Office]\r\nNumber=5551234\r\n' >"$user/drives/c/Q-Tor/VeltoPhoneBook.INI"
: >"$user/boxes.log"

# The user's console: a process of its own holds the lock for the whole run.
exec 9>"$user/lock/Velto2000.lock"
flock -n 9
sleep infinity &
holder=$!
exec 9>&-

snapshot() {
  (cd "$user" && find . -print | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z |
    xargs -0 sha256sum)
}
before=$(snapshot)

status=0
VELTO_REGISTRY="$user/config/velto2000/registry.reg" VELTO_DRIVES="$user/drives" \
  VELTO_LOCK_DIR="$user/lock" VELTO_BOX_LOG="$user/boxes.log" HOME="$user" \
  XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_RUNTIME_DIR="$user/runtime" \
  ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 180 </dev/null ||
  status=$?

if [ "$(snapshot)" != "$before" ]; then
  echo "The tests changed the user's files (registry store, drive folder, lock, box log):"
  diff <(echo "$before") <(snapshot) || true
  exit 1
fi
echo "The user's files are as they were."
exit "$status"
