#!/bin/sh
# Builds the Debian package from the build tree with CPack, and checks it:
# it holds every program and manual page, lintian finds no error or warning,
# and unpacked into a scratch root its programs run from there.
#   check_package.sh BUILD_DIR PROGRAMS -- MAN_PAGES
set -u
build=$1; shift
programs=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do programs="$programs $1"; shift; done
[ $# -gt 0 ] && shift
pages=$*

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*"; status=1; }

cd "$build" || exit 1
if ! "${CPACK:-cpack}" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "cpack made no .deb"; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for program in $programs; do
    printf '%s\n' "$contents" | grep -qx "./usr/bin/$program" || fail "package lacks /usr/bin/$program"
done
for page in $pages; do
    printf '%s\n' "$contents" | grep -qx "./usr/share/man/man1/$page.1.gz" ||
        fail "package lacks the manual page $page(1)"
done
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
    *libc6*) ;;
    *) fail "package dependencies were not computed: Depends: '$depends'" ;;
esac

# Errors and warnings fail; informational tags do not.
lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1
if grep -q '^[EW]:' "$work/lintian.log"; then
    grep '^[EW]:' "$work/lintian.log"
    fail "lintian reports errors or warnings"
fi

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
version=$("$root/usr/bin/squeezo" --version) || fail "squeezo --version failed"
case $version in
    "squeezo "[0-9]*) ;;
    *) fail "squeezo --version printed '$version'" ;;
esac
"$root/usr/bin/glint64-convert" --help | grep -q '^Usage: glint64-convert' ||
    fail "glint64-convert --help from the package failed"
exit $status
