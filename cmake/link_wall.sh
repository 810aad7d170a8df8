#!/bin/sh
# The linker launcher of a layer's link probe: runs the link it is given and, when the link
# fails on a missing symbol, says which rule was broken. A missing symbol in a probe is a call
# from a layer to a layer it may not link: one above it, or a subsystem beside it.
#
# Usage (set by src/CMakeLists.txt): link_wall.sh LAYER "LAYERS IT MAY LINK" LINK-COMMAND...
layer=$1
allowed=$2
shift 2
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
if "$@" >"$log" 2>&1; then
  cat "$log"
  exit 0
fi
cat "$log" >&2
grep -q 'undefined reference' "$log" || exit 1
# Each missing symbol with the object that calls it: "libpenroster_core.a(help.cpp.o)" is the
# file core/help.cpp of the layer core (platform_keyed is platform/keyed).
awk -v layer="$layer" -v allowed="${allowed:-the C++ library and the host}" '
  /: in function / {
    caller = $0
    sub(/^.*\/ld: /, "", caller); sub(/: in function .*$/, "", caller)
  }
  /undefined reference to / {
    symbol = $0; sub(/^.*undefined reference to /, "", symbol)
    at = $0; sub(/: undefined reference to .*$/, "", at); sub(/^.*\/src\//, "src/", at)
    lib = caller; from = ""
    if (match(lib, /libpenroster_[a-z_]+\.a/)) {
      from = substr(lib, RSTART + 13, RLENGTH - 15)
      sub(/^platform_/, "platform/", from)
      if (from == "scripted_host") from = "platform/terminal"
    }
    if (from == "" || from == layer)
      line = "  " at " calls " symbol ", which no layer " layer "/ may link defines"
    else
      line = "  " at " (" from "/, linked by this probe) calls " symbol ": the probe of " from "/ names the rule"
    if (!(line in seen)) { seen[line] = 1; lines[++n] = line }
  }
  END {
    print "Layer rule broken at link: the whole of src/" layer "/ linked with the layers below it leaves calls unresolved:"
    for (i = 1; i <= n; i++) print lines[i]
    print "  " layer "/ may link only " allowed
  }' "$log" >&2
exit 1
