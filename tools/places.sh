# Folders that ./run makes for its servers (sourced by ./run and by its shell test).
#
# As root, ./run chowns and chmods folders for the servers' own users, and may keep a
# cluster under /var/tmp or a socket under /tmp. Anybody can create names there, so a
# place is only used when this script made it (mktemp -d) or it is inside a folder only we
# can write; before any chown or chmod the path is checked to be a real folder, not a link,
# owned by us (or by the user we gave it to) and writable by nobody else.
#
# Each function prints what went wrong on standard error and returns non-zero; the caller
# decides whether to stop.

places_error() { printf '[run] error: %s\n' "$*" >&2; }

# dir_mode_safe DIR: nobody but the owner may write into DIR.
dir_mode_safe() {
  local mode; mode=$(stat -c '%a' -- "$1") || return 1
  (( (8#$mode & 8#022) == 0 ))
}

# place_ok DIR UID: DIR is a real folder (not a link), owned by UID, writable by nobody else.
place_ok() {
  local d=$1 uid=$2
  [ -d "$d" ] && [ ! -L "$d" ] || return 1
  [ "$(stat -c '%u' -- "$d")" = "$uid" ] || return 1
  dir_mode_safe "$d"
}

# new_place BASE PREFIX: makes BASE/PREFIX.XXXXXXXXXX with mktemp (a new name, mode 700,
# ours) and prints it. BASE itself must not be a link (it may be shared, like /tmp).
new_place() {
  local base=$1 prefix=$2
  [ -d "$base" ] && [ ! -L "$base" ] || { places_error "$base is not a plain folder"; return 1; }
  mktemp -d "$base/$prefix.XXXXXXXXXX"
}

# recorded_place RECORD BASE PREFIX: prints the place named in RECORD when it is still one
# that new_place made for us: BASE/PREFIX.<10 characters>, a real folder owned by us and
# writable by nobody else. Returns 1 (and prints nothing) otherwise.
recorded_place() {
  local rec=$1 base=$2 prefix=$3 p suffix
  [ -f "$rec" ] && [ ! -L "$rec" ] || return 1
  p=$(head -n1 -- "$rec")
  suffix=${p#"$base/$prefix."}
  [ "$suffix" != "$p" ] && [ ${#suffix} -eq 10 ] && [[ $suffix =~ ^[A-Za-z0-9]+$ ]] || return 1
  place_ok "$p" "$(id -u)" || return 1
  printf '%s\n' "$p"
}

# record_place RECORD PLACE: writes PLACE into RECORD (a file of the build tree).
record_place() {
  local rec=$1 p=$2
  [ ! -L "$rec" ] || { places_error "$rec is a link; refusing to write it"; return 1; }
  printf '%s\n' "$p" > "$rec.new" && mv -f -- "$rec.new" "$rec"
}

# own_place DIR: DIR (made now if missing) is a real folder owned by us with mode 755.
# A folder that exists must already be ours, or be owned by GIVEN_UID (an older ./run gave
# it to a server's user): then it is taken back, which is safe because its parent is ours.
own_place() {
  local d=$1 given_uid=${2:-}
  local me; me=$(id -u)
  if [ -L "$d" ]; then places_error "$d is a link; refusing to use it"; return 1; fi
  if [ ! -e "$d" ]; then mkdir -m 755 -- "$d" || return 1; fi
  if [ ! -d "$d" ]; then places_error "$d is not a folder"; return 1; fi
  local owner; owner=$(stat -c '%u' -- "$d")
  if [ "$owner" != "$me" ]; then
    if [ -n "$given_uid" ] && [ "$owner" = "$given_uid" ] && place_ok "$(dirname -- "$d")" "$me"; then
      chown -h "$me:$(id -g)" -- "$d" || return 1
    else
      places_error "$d belongs to uid $owner, not to us; refusing to use it"
      return 1
    fi
  fi
  chmod 755 -- "$d"
}

# sub_place DIR OWNER MODE: DIR, a folder inside a place we own, made if missing, then given
# to OWNER (user or user:group) with MODE. An existing DIR must be a real folder owned by us
# or by OWNER; nothing is changed through a link.
sub_place() {
  local d=$1 owner=$2 mode=$3
  local parent; parent=$(dirname -- "$d")
  place_ok "$parent" "$(id -u)" || { places_error "$parent is not a folder only we can write"; return 1; }
  if [ -L "$d" ]; then places_error "$d is a link; refusing to use it"; return 1; fi
  if [ ! -e "$d" ]; then mkdir -m 700 -- "$d" || return 1; fi
  if [ ! -d "$d" ]; then places_error "$d is not a folder"; return 1; fi
  local owner_uid cur
  owner_uid=$(id -u "${owner%%:*}") || return 1
  cur=$(stat -c '%u' -- "$d")
  if [ "$cur" != "$(id -u)" ] && [ "$cur" != "$owner_uid" ]; then
    places_error "$d belongs to uid $cur; refusing to use it"
    return 1
  fi
  chown -h "$owner" -- "$d" && chmod "$mode" -- "$d"
}
