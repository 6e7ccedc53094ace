# Shared by lumetra.sh and test.sh: configure a build folder once with Ninja, through ccache when present.
step() { printf '\n== %s\n' "$*"; }
# Paths under the checkout hash relative to it, so separate checkouts share the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
configure() {
  local dir=$1; shift
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  else
    cmake "$dir" "${launcher[@]}" "$@" >/dev/null
  fi
}
