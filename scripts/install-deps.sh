#!/usr/bin/env bash
# Installs the Debian packages of scripts/debian-packages.txt that are missing.
# Does nothing (and needs no network) when all are there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < "$here/debian-packages.txt"

[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ "$(id -u)" -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable realtime priority: yes, so that members of the
# "audio" group may run audio threads (the program's and its sandbox
# children's) at realtime priority. Without it a plug-in child competes with
# every other program for the processor and can be late with its audio.
echo "jackd2 jackd/tweak_rt_limits boolean true" | $sudo debconf-set-selections 2>/dev/null || true
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
# The user who runs the program joins the "audio" group (from the next login).
user="${SUDO_USER:-$(id -un)}"
if [[ "$user" != "root" ]] && getent group audio > /dev/null; then
    $sudo adduser --quiet "$user" audio || true
fi
