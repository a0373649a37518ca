#!/usr/bin/env bash
# The folder checks of ./run (tools/places.sh) against planted links and foreign folders in
# a scratch folder: nothing outside is changed through a link, and only places that this
# script made (or that are ours and private) are used. As root, since that is when ./run
# chowns; exit code 77 (skipped) otherwise.
set -uo pipefail
PLACES=${1:?usage: test_places.sh tools/places.sh}
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root (./run chowns only as root)"; exit 77; }
id nobody >/dev/null 2>&1 || { echo "SKIP: no user nobody to own foreign folders"; exit 77; }
# shellcheck source=../../tools/places.sh
. "$PLACES"

SCRATCH=$(mktemp -d)
trap 'rm -rf -- "$SCRATCH"' EXIT
chmod 755 "$SCRATCH"
passed=0 failed=0
check() { # check "what" command...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}
fails() { ! "$@" 2>/dev/null; }
owner_mode() { stat -c '%U %a' -- "$1"; }

# A folder the links point at, standing for /etc or a user's home.
VICTIM=$SCRATCH/victim
mkdir -m 755 "$VICTIM"
echo secret > "$VICTIM/file"
unchanged_victim() { [ "$(owner_mode "$VICTIM")" = "root 755" ] && [ "$(owner_mode "$VICTIM/file")" = "root 644" ]; }

# new_place: a fresh mktemp name, never one somebody planted, even among planted links.
BASE=$SCRATCH/base
mkdir -m 1777 "$BASE"
for i in 1 2 3; do ln -s "$VICTIM" "$BASE/nemra-pg.planted$i"; done
p=$(new_place "$BASE" nemra-pg)
check "new_place makes a real folder" test -d "$p" -a ! -L "$p"
check "new_place's folder is private and ours" test "$(owner_mode "$p")" = "root 700"
check "new_place in a linked base is refused" fails new_place "$BASE/nemra-pg.planted1" x

# recorded_place: only a place that new_place made and that is still ours and private.
REC=$SCRATCH/cluster.path
record_place "$REC" "$p"
check "a recorded place of ours is reused" test "$(recorded_place "$REC" "$BASE" nemra-pg)" = "$p"
printf '%s\n' "$BASE/nemra-pg.planted1" > "$REC"
check "a recorded name that is a link is not reused" fails recorded_place "$REC" "$BASE" nemra-pg
foreign=$(new_place "$BASE" nemra-pg); chown nobody "$foreign"
printf '%s\n' "$foreign" > "$REC"
check "a recorded folder owned by someone else is not reused" fails recorded_place "$REC" "$BASE" nemra-pg
open=$(new_place "$BASE" nemra-pg); chmod 777 "$open"
printf '%s\n' "$open" > "$REC"
check "a recorded folder others can write is not reused" fails recorded_place "$REC" "$BASE" nemra-pg
printf '%s\n' "$VICTIM" > "$REC"
check "a recorded folder outside the base is not reused" fails recorded_place "$REC" "$BASE" nemra-pg
printf '%s\n' "$p/../nemra-pg.planted2" > "$REC"
check "a recorded name with a path in it is not reused" fails recorded_place "$REC" "$BASE" nemra-pg
rm -f "$REC"; ln -s "$SCRATCH/elsewhere" "$REC"
check "a record that is a link is not read" fails recorded_place "$REC" "$BASE" nemra-pg
check "a record that is a link is not written" fails record_place "$REC" "$p"
check "nothing was written through the record's link" test ! -e "$SCRATCH/elsewhere"

# own_place: a link or somebody else's folder is refused, and nothing is changed through it.
OWN=$SCRATCH/own
mkdir -m 755 "$OWN"
ln -s "$VICTIM" "$OWN/linked"
check "own_place refuses a link" fails own_place "$OWN/linked"
mkdir "$OWN/theirs"; chown nobody "$OWN/theirs"
check "own_place refuses a folder of somebody else" fails own_place "$OWN/theirs"
check "... and leaves it theirs" test "$(stat -c %U "$OWN/theirs")" = nobody
check "own_place takes back a folder it gave to the server's user" own_place "$OWN/theirs" "$(id -u nobody)"
check "... which is ours again" test "$(owner_mode "$OWN/theirs")" = "root 755"
check "own_place makes a missing folder" own_place "$OWN/new"
check "... ours with mode 755" test "$(owner_mode "$OWN/new")" = "root 755"

# sub_place: the chown/chmod for the server's user never goes through a link.
ln -s "$VICTIM" "$OWN/new/data"
check "sub_place refuses a link" fails sub_place "$OWN/new/data" nobody: 700
rm "$OWN/new/data"
check "sub_place makes the folder for the server's user" sub_place "$OWN/new/data" nobody: 700
check "... owned by it with the mode asked" test "$(owner_mode "$OWN/new/data")" = "nobody 700"
check "sub_place again on its own folder" sub_place "$OWN/new/data" nobody: 700
mkdir "$OWN/new/other"; chown daemon "$OWN/new/other" 2>/dev/null || chown bin "$OWN/new/other"
check "sub_place refuses a folder of a third user" fails sub_place "$OWN/new/other" nobody: 700
chmod 777 "$OWN/new"
check "sub_place refuses a parent others can write" fails sub_place "$OWN/new/data" nobody: 700
chmod 755 "$OWN/new"
mkdir "$OWN/nobodys"; chown nobody "$OWN/nobodys"
check "sub_place refuses a parent that is not ours" fails sub_place "$OWN/nobodys/x" nobody: 700
check "... and makes nothing in it" test ! -e "$OWN/nobodys/x"

check "nothing reached the folder the links point at" unchanged_victim

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
