# Shared by lumetra.sh and test.sh: configure a build folder once with Ninja.
step() { printf '\n== %s\n' "$*"; }
configure() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  else
    cmake "$dir" "$@" >/dev/null
  fi
}
