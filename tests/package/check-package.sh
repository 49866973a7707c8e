#!/usr/bin/env bash
# Installs the build into a scratch folder, checks the files a desktop needs,
# validates them, builds the .deb and checks its contents and dependencies.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
root="$scratch/root/usr"
for f in bin/quillmere \
         lib/quillmere/libquillmere-preview.so \
         libexec/quillmere/quillmere-pagecheck \
         share/applications/org.quillmere.Quillmere.desktop \
         share/metainfo/org.quillmere.Quillmere.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.quillmere.Quillmere.svg \
         share/icons/hicolor/48x48/apps/org.quillmere.Quillmere.png \
         share/icons/hicolor/256x256/apps/org.quillmere.Quillmere.png; do
  [ -e "$root/$f" ] || fail "missing $f"
done
# The browser engine comes with the preview module, not with the program's start.
if readelf -d "$root/bin/quillmere" | grep -qi webengine; then fail "the program links the browser engine"; fi
[ "$("$root/bin/quillmere" --version)" = "Quillmere 2.1.0" ] || fail "--version"
readelf -p .quillmere.version "$root/bin/quillmere" | grep -q 'ProductVersion=2.1.0.0' || fail "version record"
"$root/bin/quillmere" --help | grep -q '^Usage: quillmere' || fail "--help"
"$root/bin/quillmere" --help | grep -q "^Usage: quillmere .*\[FILE\]" || fail "--help names no FILE"

# The page check's helper, where the program looks for it: an empty page in,
# one answer (a frame of status and problem count) out.
[ "$(printf '\0\0\0\0' | "$root/libexec/quillmere/quillmere-pagecheck" | wc -c)" = 12 ] || fail "page-check helper"

desktop-file-validate "$root/share/applications/org.quillmere.Quillmere.desktop"
grep -qx 'Categories=Development;WebDevelopment;TextEditor;' "$root/share/applications/org.quillmere.Quillmere.desktop" \
  || fail "desktop categories"
grep -qx 'MimeType=text/html;' "$root/share/applications/org.quillmere.Quillmere.desktop" || fail "desktop mime type"
# "Open with" from a file manager hands the file over.
grep -qx 'Exec=quillmere %f' "$root/share/applications/org.quillmere.Quillmere.desktop" || fail "desktop Exec passes no file"
appstreamcli validate --no-net "$root/share/metainfo/org.quillmere.Quillmere.metainfo.xml" >/dev/null \
  || fail "metainfo does not validate"

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/deb" >/dev/null 2>&1) || fail "cpack"
deb="$scratch/deb/quillmere_2.1.0_amd64.deb"
[ -f "$deb" ] || fail "no $deb"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqscintilla2-qt6-15 libqt6widgets6 libqt6webenginewidgets6 qt6-qpa-plugins; do
  case "$depends" in *"$d"*) ;; *) fail "package does not depend on $d: $depends" ;; esac
done
dpkg-deb -c "$deb" >"$scratch/contents"
grep -q './usr/bin/quillmere$' "$scratch/contents" || fail "package has no binary"
grep -q './usr/libexec/quillmere/quillmere-pagecheck$' "$scratch/contents" || fail "package has no page-check helper"
echo "package ok: $depends"
