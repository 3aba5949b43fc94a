#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a user get: exactly the
# expected files, programs without symbol tables or debug sections, a valid desktop entry and valid
# AppStream metadata, manual pages without warnings, the package's history at the release, and a converter
# that runs from there. Where lintian is installed, the Debian package is built and must pass it without an
# error or a warning.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail

build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zqv-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/ZQVBrantel
  bin/zqv-convert
  share/applications/org.zqv.brantel.desktop
  share/doc/zqv-brantel/changelog.gz
  share/doc/zqv-brantel/copyright
  share/man/man1/ZQVBrantel.1.gz
  share/man/man1/zqv-convert.1.gz
  share/metainfo/org.zqv.brantel.metainfo.xml
)
for size in 16 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/zqvbrantel.png")
done
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [ "$actual" != "$wanted" ]; then
  fail "installed files differ from the expected list:"
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
fi

for program in ZQVBrantel zqv-convert; do
  sections=$(readelf -S --wide "$prefix/bin/$program" | { grep -Eo '\.(symtab|debug_[a-z_]+)' || true; } | sort -u | tr '\n' ' ')
  [ -z "$sections" ] || fail "$program is not stripped: it has $sections"
done

desktop-file-validate "$prefix/share/applications/org.zqv.brantel.desktop" || fail "desktop entry invalid"
grep -qx 'Exec=ZQVBrantel %F' "$prefix/share/applications/org.zqv.brantel.desktop" || fail "Exec takes no files"
grep -qx 'MimeType=text/plain;' "$prefix/share/applications/org.zqv.brantel.desktop" || fail "no text/plain"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.zqv.brantel.metainfo.xml" >&2 ||
  fail "AppStream metadata invalid"
grep -q "<release version=\"$ZQV_VERSION\"" "$prefix/share/metainfo/org.zqv.brantel.metainfo.xml" ||
  fail "AppStream metadata does not name release $ZQV_VERSION"

for size in 16 32 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/zqvbrantel.png" | grep -q "PNG image data, $size x $size" ||
    fail "icon ${size}x${size} is not a PNG of that size"
done

for page in ZQVBrantel zqv-convert; do
  MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null | grep . >&2 &&
    fail "manual page $page warnings"
done
gzip -dc "$prefix/share/doc/zqv-brantel/changelog.gz" | head -n 1 | grep -q "^zqv-brantel ($ZQV_VERSION) " ||
  fail "the changelog does not begin with release $ZQV_VERSION"
[ "$("$prefix/bin/zqv-convert" --version)" = "zqv-convert $ZQV_VERSION" ] || fail "installed zqv-convert --version"

if command -v lintian >/dev/null; then
  package=$prefix/package
  (cd "$build" && cpack -G DEB -B "$package" >/dev/null) || fail "cpack failed"
  # Only what lintian sees in a binary package; the reasons of each tag are shown on failure.
  lintian --fail-on error,warning --tag-display-limit 0 "$package"/*.deb >&2 || fail "lintian reports errors or warnings"
else
  echo "lintian is not installed: the package is not checked" >&2
fi

exit $failed
