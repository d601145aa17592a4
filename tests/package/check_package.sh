#!/usr/bin/env bash
# check_package.sh DEB IMAGE_INFO
#
# Checks the Debian package as an installer's computer would see it: unpacks
# DEB into a temporary root (dpkg-deb -x) and checks its control fields and
# dependencies, that both programs start from there (--version, --help, the
# console with its simulated machine), both desktop entries
# (desktop-file-validate), the AppStream metainfo (appstreamcli), the udev
# rule (udevadm verify where it exists, else a syntax check of every line),
# the icons (decoded by IMAGE_INFO, the kx-image-info helper, at their sizes)
# and the man pages. Prints one line per check; exits 1 when any fails.
set -uo pipefail

if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -x "$2" ]; then
    echo "usage: $0 PACKAGE.deb KX_IMAGE_INFO" >&2
    exit 2
fi
deb="$1"
image_info="$2"
app_id=com.corvane.KestrixConsole
rule_name=70-kestrix-ch340.rules
export QT_QPA_PLATFORM=offscreen

failures=0
pass() { echo "  ok    $*"; }
fail() {
    echo "  FAIL  $*"
    failures=$((failures + 1))
}
# check "what" command...: runs the command quietly, prints its output when it fails.
check() {
    local what="$1"
    shift
    local out
    if out="$("$@" 2>&1)"; then pass "$what"; else
        fail "$what"
        printf '%s\n' "$out" | sed 's/^/        /'
    fi
}

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# A session's runtime folder, as a desktop has one (Qt warns without it).
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime"
root="$tmp/root"
echo "== package check: $(basename "$deb") =="

# ---------------------------------------------------------------- control fields
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kestrix-console ] && pass "package name" || fail "package name: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] && pass "architecture" ||
    fail "architecture: $(field Architecture)"
depends="$(field Depends)"
# The Qt libraries and zlib the programs link (from dpkg-shlibdeps) and the fonts the
# console loads by name.
for dep in libqt5widgets5 libqt5serialport5 libqt5gui5 libqt5core5a libqt5svg5 libqt5printsupport5 libc6 zlib1g \
    fonts-wqy-microhei fonts-liberation; do
    alternative="[,|][[:space:]]*$dep[[:space:]]*[,|(]" # one of the comma- or bar-separated names
    if [[ ",$depends," =~ $alternative ]]; then pass "depends on $dep"; else
        fail "depends on $dep (Depends: $depends)"
    fi
done
version="$(field Version)"

# Every file root's; no file writable by others.
listing="$(dpkg-deb --contents "$deb")"
if awk '$2 != "root/root" { bad = 1 } END { exit bad }' <<<"$listing"; then pass "files owned by root"; else
    fail "files owned by root"
fi
if awk 'substr($1, 9, 1) == "w" { bad = 1 } END { exit bad }' <<<"$listing"; then pass "no file writable by others"
else fail "no file writable by others"; fi

mkdir -p "$root" "$tmp/control"
if ! dpkg-deb -x "$deb" "$root" || ! dpkg-deb -e "$deb" "$tmp/control"; then
    fail "unpack"
    exit 1
fi

# ---------------------------------------------------------------- files in place
icon_sizes=(48 128 256)
expected=(
    usr/bin/kestrix-console
    usr/bin/kestrix-sim
    usr/bin/kestrix-eq
    "usr/share/applications/$app_id.desktop"
    "usr/share/applications/$app_id.Simulated.desktop"
    "usr/share/metainfo/$app_id.metainfo.xml"
    usr/share/man/man1/kestrix-console.1.gz
    usr/share/man/man1/kestrix-sim.1.gz
    usr/share/man/man1/kestrix-eq.1.gz
    "usr/lib/udev/rules.d/$rule_name"
)
for size in "${icon_sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"); done
for f in "${expected[@]}"; do
    [ -f "$root/$f" ] && pass "installs /$f" || fail "installs /$f"
done

# ---------------------------------------------------------------- the programs
bin="$root/usr/bin"
for prog in kestrix-console kestrix-sim kestrix-eq; do
    [ -x "$bin/$prog" ] || continue
    out="$("$bin/$prog" --version 2>"$tmp/stderr")"
    if [ "$out" = "$( [ $prog = kestrix-console ] && echo "Kestrix Console" || echo $prog) $version" ]; then
        pass "$prog --version: $out"
    else fail "$prog --version says \"$out\", the package is $version"; fi
    if file -b "$bin/$prog" | grep -q ', stripped'; then pass "$prog stripped"; else fail "$prog stripped"; fi
done
help="$("$bin/kestrix-console" --help 2>&1)"
[[ "$help" == *"--port <PATH>"* && "$help" == *"--simulate"* ]] && pass "kestrix-console --help" ||
    fail "kestrix-console --help: $help"
help="$("$bin/kestrix-sim" --help 2>&1)"
[[ "$help" == *"--drop <rate>"* && "$help" == *"--list-failures"* ]] && pass "kestrix-sim --help" ||
    fail "kestrix-sim --help: $help"

# In a terminal without a display (over SSH, in a script) the options that
# open no window work: the version, and a tuning sheet of a scene file.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
out="$("${nodisplay[@]}" "$bin/kestrix-console" --version 2>&1)"
[ "$out" = "Kestrix Console $version" ] && pass "kestrix-console --version without a display" ||
    fail "kestrix-console --version without a display: $out"
head -c 4096 /dev/zero >"$tmp/scene.SCE"
if "${nodisplay[@]}" "$bin/kestrix-console" --sheet "$tmp/scene.SCE" -o "$tmp/sheet.pdf" >"$tmp/sheet.log" 2>&1 &&
    [ "$(head -c 5 "$tmp/sheet.pdf")" = "%PDF-" ]; then
    pass "kestrix-console --sheet without a display"
else fail "kestrix-console --sheet without a display: $(cat "$tmp/sheet.log")"; fi
if "${nodisplay[@]}" "$bin/kestrix-eq" response "$tmp/scene.SCE" --channel 1 >"$tmp/response.txt" 2>&1 &&
    [ "$(grep -c '^[0-9]' "$tmp/response.txt")" -gt 400 ]; then
    pass "kestrix-eq response without a display"
else fail "kestrix-eq response without a display: $(head -3 "$tmp/response.txt")"; fi

# The installed console with its simulated machine keeps running until it is
# stopped (the desktop menu's "try without hardware" entry); timeout's 124
# says it was still running after 3 s.
timeout -s TERM 3 "$bin/kestrix-console" --simulate >"$tmp/simulate.log" 2>&1
rc=$?
[ $rc -eq 124 ] && pass "kestrix-console --simulate runs" ||
    fail "kestrix-console --simulate ended with $rc: $(cat "$tmp/simulate.log")"
timeout -s TERM 2 "$bin/kestrix-sim" >"$tmp/sim.log" 2>/dev/null
rc=$?
first="$(head -n 1 "$tmp/sim.log")"
[ $rc -eq 124 ] && [[ "$first" == /dev/pts/* ]] && pass "kestrix-sim runs on $first" ||
    fail "kestrix-sim ended with $rc, printed \"$first\""

# ---------------------------------------------------------------- desktop entries
for entry in "$app_id.desktop" "$app_id.Simulated.desktop"; do
    file="$root/usr/share/applications/$entry"
    [ -f "$file" ] || continue
    check "desktop-file-validate $entry" desktop-file-validate "$file"
    # What the entry starts and shows must be in the package.
    exec_line="$(sed -n 's/^Exec=//p' "$file" | head -n 1)"
    [ -x "$root/usr/bin/${exec_line%% *}" ] && pass "$entry starts /usr/bin/${exec_line%% *}" ||
        fail "$entry starts \"$exec_line\", not in the package"
    icon="$(sed -n 's/^Icon=//p' "$file")"
    [ "$icon" = "$app_id" ] && pass "$entry shows the packaged icon" || fail "$entry shows icon \"$icon\""
    grep -q '^Name\[zh_CN\]=' "$file" && pass "$entry has a Chinese name" || fail "$entry has a Chinese name"
    grep -qx 'Categories=AudioVideo;Audio;' "$file" && pass "$entry categories" || fail "$entry categories"
done
grep -q '^Exec=kestrix-console --simulate$' "$root/usr/share/applications/$app_id.Simulated.desktop" &&
    pass "the second entry starts the simulated machine" || fail "the second entry starts the simulated machine"

# ---------------------------------------------------------------- AppStream
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
if [ -f "$metainfo" ]; then
    if command -v appstreamcli >/dev/null; then
        check "appstreamcli validate" appstreamcli validate --no-net "$metainfo"
        # The installed tree as a software centre reads it: metainfo,
        # desktop entry and icons together.
        check "appstreamcli validate-tree" appstreamcli validate-tree --no-net "$root"
    else
        check "metainfo is well-formed XML (appstreamcli missing)" xmllint --noout "$metainfo"
    fi
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" &&
        pass "metainfo launches the desktop entry" || fail "metainfo launches the desktop entry"
    grep -Eq '<image type="source" width="[0-9]+" height="[0-9]+">https://[^<]+\.png</image>' "$metainfo" &&
        pass "metainfo has a screenshot" || fail "metainfo has a screenshot"
    grep -q "<release version=\"$version\"" "$metainfo" && pass "metainfo names release $version" ||
        fail "metainfo names release $version"
fi

# ---------------------------------------------------------------- udev rule
rule="$root/usr/lib/udev/rules.d/$rule_name"
# Syntax of a rules file (udev(7)): lines of comma-separated KEY[{attr}] OP
# "value" pairs, comments and blank lines, backslash continuations.
check_rules_syntax() {
    local line joined="" n=0 keys='ACTION|DEVPATH|KERNEL|KERNELS|NAME|SYMLINK|SUBSYSTEM|SUBSYSTEMS|DRIVER|DRIVERS|ATTR|ATTRS|SYSCTL|ENV|CONST|TAG|TAGS|TEST|PROGRAM|RESULT|OWNER|GROUP|MODE|SECLABEL|RUN|LABEL|GOTO|IMPORT|OPTIONS'
    local pair="^[[:space:]]*($keys)(\\{[^}\"]+\\})?[[:space:]]*(==|!=|\\+=|-=|:=|=)[[:space:]]*\"([^\"\\\\]|\\\\.)*\"[[:space:]]*(,|$)"
    while IFS= read -r line || [ -n "$line" ]; do
        n=$((n + 1))
        if [[ "$line" == *\\ ]]; then
            joined+="${line%\\}"
            continue
        fi
        line="$joined$line"
        joined=""
        [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
        local rest="$line" pairs=0
        while [ -n "${rest//[[:space:]]/}" ]; do
            if [[ "$rest" =~ $pair ]]; then
                rest="${rest:${#BASH_REMATCH[0]}}"
                pairs=$((pairs + 1))
            else
                echo "line $n: cannot parse \"$rest\""
                return 1
            fi
        done
    done <"$1"
    [ -z "$joined" ] || { echo "line $n: continuation at the end of the file"; return 1; }
}
if [ -f "$rule" ]; then
    if udevadm verify --help >/dev/null 2>&1; then
        check "udevadm verify $rule_name" udevadm verify --resolve-names=never "$rule"
    else
        check "udev rule syntax ($rule_name; this udevadm has no verify)" check_rules_syntax "$rule"
    fi
    # The adapter by its USB ids, given to the logged-in user; "uaccess" is
    # read by 73-seat-late.rules, so the rule must sort before it.
    match='SUBSYSTEM=="tty".*ATTRS\{idVendor\}=="1a86".*ATTRS\{idProduct\}=="7523".*TAG\+="uaccess"'
    grep -Eq "$match" "$rule" && pass "rule tags the CH340 (1a86:7523) uaccess" || fail "rule tags the CH340 uaccess"
    [[ "${rule_name%%-*}" -lt 73 ]] && pass "rule runs before 73-seat-late.rules" ||
        fail "rule runs before 73-seat-late.rules"
    # The console's permission message and the man page send the installer
    # to the rule where the package puts it.
    grep -aqF "/usr/lib/udev/rules.d/$rule_name" "$bin/kestrix-console" &&
        pass "the console's permission message names /usr/lib/udev/rules.d/$rule_name" ||
        fail "the console's permission message names /usr/lib/udev/rules.d/$rule_name"
    zcat "$root/usr/share/man/man1/kestrix-console.1.gz" | grep -qF "/usr/lib/udev/rules.d/$rule_name" &&
        pass "kestrix-console(1) names the rule" || fail "kestrix-console(1) names the rule"
fi
if [ -f "$tmp/control/postinst" ]; then
    check "postinst is valid sh" sh -n "$tmp/control/postinst"
    [ -x "$tmp/control/postinst" ] && pass "postinst executable" || fail "postinst executable"
fi

# ---------------------------------------------------------------- icons
for size in "${icon_sizes[@]}"; do
    icon="$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
    [ -f "$icon" ] || continue
    got="$("$image_info" "$icon" 2>"$tmp/stderr")" || got+="$(cat "$tmp/stderr")"
    [ "$got" = "${size}x$size" ] && pass "icon loads at ${size}x$size" || fail "icon ${size}x$size: $got"
done

# ---------------------------------------------------------------- man pages
for page in kestrix-console kestrix-sim; do
    gz="$root/usr/share/man/man1/$page.1.gz"
    [ -f "$gz" ] || continue
    check "$page.1.gz is gzip" gzip -t "$gz"
    title="$(zcat "$gz" | grep -m 1 '^\.TH')"
    [[ "$title" == ".TH ${page^^} 1 "*"$version"* ]] && pass "$page(1) title and version" ||
        fail "$page(1) title: $title"
    if command -v groff >/dev/null; then
        # -ww: every warning; -z: no output. groff prints warnings on stderr.
        warnings="$(zcat "$gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)"
        [ -z "$warnings" ] && pass "$page(1) formats without warnings" || fail "$page(1): $warnings"
    fi
done

if [ $failures -ne 0 ]; then
    echo "== package check: $failures failed =="
    exit 1
fi
echo "== package check: all passed =="
