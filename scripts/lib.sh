# Shared by the scripts in this folder. Source it; do not run it.
set -euo pipefail
# ccache hits across work trees of this repository: paths are hashed relative to the root.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}" CCACHE_NOHASHDIR=1
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# install_packages FILE: apt-get installs the packages of FILE that are missing. A line
# "package command:NAME" counts as present when NAME is on PATH, whoever installed it (npm
# comes with the machine's Node.js on some images). With nothing missing the network is
# never touched, so a built tree sets up offline.
install_packages() {
  local missing=() line pkg cmd
  while read -r line; do
    line="${line%%#*}"
    read -r pkg cmd _ <<<"$line" || true
    [ -n "${pkg:-}" ] || continue
    if [ "${cmd:-}" != "${cmd#command:}" ]; then
      command -v "${cmd#command:}" >/dev/null 2>&1 && continue
    fi
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed' || missing+=("$pkg")
  done <"$1"
  [ "${#missing[@]}" -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  if ! $sudo apt-get update -qq || ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    echo "setup: could not install ${missing[*]} (is the network reachable?)" >&2
    return 1
  fi
}

# configure_build DIR TYPE [cmake args...]: configures DIR unless it was configured with the same
# arguments already (a folder configured before with other options is configured again).
configure_build() {
  local dir="$1" type="$2"; shift 2
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  local args=(-DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@")
  local stamp="$dir/.configured-with"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${args[*]}" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
    printf '%s' "${args[*]}" >"$stamp"
  fi
}
