#!/usr/bin/env bash
# Builds the Debian package, installs it with its dependencies, runs a full
# import with the installed programs (not the build tree) against a fresh
# Subiekt GT stand-in, and removes the package again.
#
#   tests/package/installed_run.sh
#
# Needs root (apt-get). Fails on the first step that does not hold.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."

fail() {
  echo "installed_run: FAILED: $*" >&2
  exit 1
}

work=$(mktemp -d /tmp/package-check.XXXXXX)
chmod 0755 "$work"
source_db=pkgcheck_$$
cleanup() {
  scripts/subiekt-db drop "$source_db" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

deb=$(bash scripts/package | tail -n 1)
[[ -f $deb ]] || fail "scripts/package made no package"

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "the package does not install"; }
for installed in /usr/bin/subiektgt-import /usr/bin/solvo-host /usr/bin/solvo-db \
  /usr/share/man/man1/solvo-host.1 /usr/share/subiektgt-import/db/solvo/solvo.sql; do
  [[ -e $installed ]] || fail "$installed is not installed"
done
if dpkg -L subiektgt-import | grep -q -e subiekt-db -e generate.sql -e '/tests/'; then
  fail "the package carries test tools"
fi

scripts/subiekt-db create "$source_db" --scale 1 >/dev/null
# The server's user creates the database file: its directory must be
# writable for it.
install -d -m 0755 -o firebird -g firebird "$work/db"
solvo-db create "$work/db/crm.fdb" >/dev/null
solvo-db config "$work/db/crm.fdb" --id 5 --dsn "$source_db" --login subiekt \
  --password subiekt --opcje 1 --opcje-importu 62 --katalog "$work/log/" >/dev/null

# Run from a directory outside the source tree, so nothing of the build is
# found by accident. The first run has a terminal (script(1) gives it one):
# its progress line names the phase. The rerun is unattended: no progress
# line, the summary at the end and in the JSON file, every row unchanged.
run_installed() {
  local status=0
  (cd "$work" && "$@") >"$work/run.log" 2>&1 || status=$?
  if ((status != 0)) || ! grep -q 'Cały import zakończony pomyślnie!' "$work/run.log"; then
    tail -n 40 "$work/run.log" >&2
    fail "the installed solvo-host run ended with status $status"
  fi
}
host_command="solvo-host run --db localhost:$work/db/crm.fdb --config 5 --op 550"
run_installed script -qec "$host_command" /dev/null
grep -q $'\rTowary \[' "$work/run.log" || fail "no progress line naming the phase on a terminal"

run_installed $host_command --json "$work/summary.json"
if grep -q $'\r' "$work/run.log"; then fail "a progress line without a terminal"; fi
grep -q '^Outcome: finished$' "$work/run.log" || fail "no outcome line"
grep -q '^  Towary: rows [0-9]*/[0-9]*, added 0, unchanged [1-9]' "$work/run.log" \
  || fail "no summary of the products' rerun"
grep -q '^{"outcome": "finished", "exitStatus": 0, ' "$work/summary.json" \
  || fail "no JSON summary of a finished run"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q subiektgt-import >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "the package does not remove"; }
for installed in /usr/bin/subiektgt-import /usr/bin/solvo-host /usr/bin/solvo-db \
  /usr/share/subiektgt-import; do
  [[ ! -e $installed ]] || fail "$installed is left behind after removal"
done
echo "installed_run: the package installs, imports and removes cleanly"
