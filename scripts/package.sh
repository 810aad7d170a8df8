#!/usr/bin/env bash
# Builds the Debian package dist/penroster_VERSION_ARCH.deb from a clean release build of this
# checkout (its tracked files and the untracked ones git does not ignore, as they are in the
# work tree), with debhelper: dh_shlibdeps computes the dependencies from the binary,
# dh_strip, dh_compress, dh_installchangelogs and dh_md5sums lay the package out as Debian's
# policy asks. The version is the project's (the project() line of CMakeLists.txt), the one
# `penroster --version` prints. Prints the package's path.
# Usage: scripts/package.sh [OUTDIR]    (default: dist/ in the checkout)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$top/dist}" && cd "${1:-$top/dist}" && pwd)
"$top/scripts/deps.sh" --package

version=$(sed -nE 's/^project\(penroster VERSION ([0-9.]+).*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }
maintainer=$(sed -n 's/^Maintainer: //p' "$top/debian/control")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/penroster-$version"
mkdir "$src"
if git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
     tar --null -T - -cf -) | tar -xf - -C "$src"
  when=$(git -C "$top" log -1 --format=%aD 2>/dev/null || date -R)
else
  (cd "$top" && tar --exclude=./build --exclude=./dist -cf - .) | tar -xf - -C "$src"
  when=$(date -R)
fi

# One entry for the version being built: the package's changelog follows the project's.
cat > "$src/debian/changelog" <<TXT
penroster ($version) unstable; urgency=medium

  * PENROSTER $version: see /usr/share/doc/penroster/README.md.

 -- $maintainer  $when
TXT

(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc) noddebs" \
   dpkg-buildpackage -b -us -uc >"$work/build.log" 2>&1) || {
  tail -n 40 "$work/build.log" >&2
  echo "package.sh: dpkg-buildpackage failed" >&2
  exit 1
}
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb="penroster_${version}_${arch}.deb"
cp "$work/$deb" "$out/$deb"
echo "$out/$deb"
