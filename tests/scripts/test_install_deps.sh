#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, apt-get and sudo: it
# asks apt-get only for the packages that are missing, and every apt-get call
# waits for the package lock (another installer running) instead of failing.
set -uo pipefail

script=${1:?usage: $0 path/to/install-deps}
stubs=$(mktemp -d "${TMPDIR:-/tmp}/test_install_deps.XXXXXX")
trap 'rm -rf "$stubs"' EXIT

# Everything counts as installed except weston and fonts-liberation2.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
for last; do :; done
case $last in weston|fonts-liberation2) exit 1 ;; esac
echo 'install ok installed'
STUB
printf '#!/bin/sh\necho "$*" >>"%s/apt-get.log"\n' "$stubs" >"$stubs/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
chmod +x "$stubs"/*

PATH=$stubs:$PATH "$script" --test >/dev/null || { echo "FAILED: install-deps --test failed"; exit 1; }
failures=0
calls=$(wc -l <"$stubs/apt-get.log")
((calls == 2)) || { echo "FAILED: $calls apt-get calls, expected update and install"; failures=1; }
while read -r call; do
  [[ $call == *"-o DPkg::Lock::Timeout=300"* ]] || { echo "FAILED: no lock timeout: apt-get $call"; failures=1; }
done <"$stubs/apt-get.log"
install=$(grep ' install ' "$stubs/apt-get.log")
[[ $install == *" weston"* && $install == *" fonts-liberation2"* && $(wc -w <<<"${install#* install }") == 4 ]] ||
  { echo "FAILED: did not install just the two missing packages: apt-get $install"; failures=1; }
((failures == 0)) || exit 1
echo "install-deps: waits for the package lock and installs only what is missing"
