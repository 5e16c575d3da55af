#!/usr/bin/env bash
# Builds the Debian package velkora_<version>_amd64.deb: the executable as /usr/bin/velkora, the
# companion service under /usr/lib/velkora/, a menu entry, icons, AppStream metainfo, and the
# Debian packages it needs declared.
# Usage: scripts/package.sh [output directory, default build/]
#   VELKORA_PACKAGE_EXE=path packages an executable built elsewhere instead of building build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build}" && cd "${1:-$root/build}" && pwd)
app_id=com.hollenby.velkora
version=$(sed -n 's/^project(velkora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)

exe=${VELKORA_PACKAGE_EXE:-}
if [[ -z "$exe" ]]; then
  bash "$root/scripts/build.sh"
  exe="$root/build/velkora"
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
pkg="$stage/pkg"

install -D -m 0755 "$exe" "$pkg/usr/bin/velkora"
strip --strip-debug "$pkg/usr/bin/velkora"
install -D -m 0755 "$root/service/run_server.py" "$pkg/usr/lib/velkora/run_server.py"
for file in "$root"/service/velkora_service/*.py; do
  install -D -m 0644 "$file" "$pkg/usr/lib/velkora/velkora_service/$(basename "$file")"
done

install -D -m 0644 "$root/packaging/$app_id.desktop" "$pkg/usr/share/applications/$app_id.desktop"
desktop-file-validate "$pkg/usr/share/applications/$app_id.desktop"
install -d "$pkg/usr/share/metainfo"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -u +%F)/" "$root/packaging/$app_id.metainfo.xml" \
  > "$pkg/usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net --pedantic "$pkg/usr/share/metainfo/$app_id.metainfo.xml"

for size in 16 24 32 48 64 128 256; do
  dir="$pkg/usr/share/icons/hicolor/${size}x${size}/apps"
  install -d "$dir"
  convert "$root/ui/public/icons/logo.png" -resize "${size}x${size}" -strip "$dir/velkora.png"
done

install -d "$pkg/usr/share/doc/velkora"
gzip -9n < "$root/README.md" > "$pkg/usr/share/doc/velkora/README.md.gz"

# The libraries the executable links, as dpkg-shlibdeps reads them from the installed packages.
mkdir -p "$stage/debian"
printf 'Source: velkora\n' > "$stage/debian/control"
shlibs=$(cd "$stage" && dpkg-shlibdeps -O -e pkg/usr/bin/velkora 2>/dev/null | sed -n 's/^shlibs:Depends=//p')

install -d "$pkg/DEBIAN"
cat > "$pkg/DEBIAN/control" <<CONTROL
Package: velkora
Version: $version
Architecture: $arch
Maintainer: Velkora developers <dev@velkora.app>
Installed-Size: $(du -sk "$pkg/usr" | cut -f1)
Depends: $shlibs, python3 (>= 3.11), python3-aiohttp, python3-yarl
Recommends: espeak-ng, lame, python3-pocketsphinx, pocketsphinx-en-us, python3-pyaudio
Section: utils
Priority: optional
Homepage: https://velkora.app
Description: desktop AI companion
 An animated character on the desktop to chat and talk with, through a language
 model of the user's choice, with speech recognition, speech synthesis and
 sticky notes.
CONTROL

deb="$out/velkora_${version}_${arch}.deb"
fakeroot dpkg-deb --build --root-owner-group "$pkg" "$deb" >/dev/null
echo "$deb"
