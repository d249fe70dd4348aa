#!/bin/sh
# make package: the Debian package of what `make install` installs with
# PREFIX=/usr (the program behind its launcher, its window library,
# wlbuild, mxconv, their manual pages and bash completions), with a
# copyright file and a changelog, the binaries stripped, the manual pages
# compressed and the shared libraries it needs declared.
#   sh tools/make-deb.sh BUILD_DIR [OUT_DIR]     prints the .deb's path
set -e
build=$(cd "$1" && pwd)
out=$(cd "${2:-$1}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(mx2asc VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
arch=$(dpkg --print-architecture)
stage=$(mktemp -d "${TMPDIR:-/tmp}/mx2asc-deb-XXXXXX")
trap 'rm -rf "$stage"' EXIT INT TERM
root=$stage/root

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
binaries="$root/usr/bin/mxconv $root/usr/bin/wlbuild $root/usr/libexec/mx2asc/mx2asc"
for b in $binaries; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$b"
done
gzip -9n "$root"/usr/share/man/man1/*.1
doc=$root/usr/share/doc/mx2asc
mkdir -p "$doc"
cp "$source/tools/debian/copyright" "$doc/copyright"
gzip -9n < "$source/tools/debian/changelog" > "$doc/changelog.gz"

# The libraries the binaries link, as dpkg-shlibdeps finds their packages
# (it wants a source package's control file to work in).
mkdir -p "$stage/src/debian"
printf 'Source: mx2asc\n\nPackage: mx2asc\nArchitecture: any\n' > "$stage/src/debian/control"
depends=$(cd "$stage/src" && dpkg-shlibdeps -O $binaries 2>/dev/null | sed -n 's/^shlibs:Depends=//p')

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 $binaries "$root/usr/bin/mx2asc"
size=$(du -sk --apparent-size "$root" | cut -f1)
mkdir -p "$root/DEBIAN"
cat > "$root/DEBIAN/control" <<CONTROL
Package: mx2asc
Version: $version
Architecture: $arch
Maintainer: MX2ASC developers <mx2asc@example.org>
Installed-Size: $size
Depends: $depends
Section: sound
Priority: optional
Description: converter of MELODAX instrument and page files to text and back
 MX2ASC turns the binary instrument files (INT) and page files (PRN) of the
 MELODAX music-notation system into ASCII text that any editor can change,
 and that text back into the binary files. The interactive program runs in a
 terminal with the keyboard and the mouse; mxconv does the same conversions
 from the command line, one file or whole folders at a time; wlbuild makes
 and shows the window libraries the program draws its screens from.
CONTROL
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k2 > DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/md5sums"
deb=$out/mx2asc_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
