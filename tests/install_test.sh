#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks what a desktop
# needs from it: the executable, the icons at their sizes, the default
# settings where the program looks for them, a desktop entry and AppStream
# metainfo that their validators accept and that point at each other.
#
#   tests/install_test.sh BUILD_DIR
#
# Every problem found is printed on a line of its own; the exit code is 1
# when there is any.
set -uo pipefail

build="${1:?usage: install_test.sh BUILD_DIR}"
build="$(cd "$build" && pwd)" || exit 1

problems=0
problem() {
    echo "install_tree: FAIL: $*" >&2
    problems=$((problems + 1))
}

cache_value() { # cache_value NAME: a value from the build's CMakeCache.txt
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1
}

for tool in cmake desktop-file-validate appstreamcli od; do
    if ! command -v "$tool" >/dev/null; then
        echo "install_tree: FAIL: $tool is missing (scripts/setup installs desktop-file-utils and appstream)" >&2
        exit 1
    fi
done

source_dir="$(cache_value CMAKE_HOME_DIRECTORY)"
version="$(cache_value CMAKE_PROJECT_VERSION)"
bindir="$(cache_value CMAKE_INSTALL_BINDIR)"
# GNUInstallDirs leaves DATADIR empty in the cache when it follows DATAROOTDIR.
datadir="$(cache_value CMAKE_INSTALL_DATADIR)"
datadir="${datadir:-$(cache_value CMAKE_INSTALL_DATAROOTDIR)}"
if [ -z "$source_dir" ] || [ -z "$version" ] || [ -z "$bindir" ] || [ -z "$datadir" ]; then
    echo "install_tree: FAIL: $build/CMakeCache.txt lacks the source folder, project version or install folders" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

# DESTDIR would move the whole tree elsewhere.
if ! env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "install_tree: FAIL: cmake --install $build failed" >&2
    exit 1
fi

app=kestrova-quillora
exe="$prefix/$bindir/$app"
share="$prefix/$datadir"
desktop="$share/applications/$app.desktop"
icon_sizes=(16 32 48 64 128 256)

expected=("$exe" "$desktop" "$share/icons/hicolor/scalable/apps/$app.svg"
          "$share/$app/prefences.ini" "$share/$app/font.ini")
for n in "${icon_sizes[@]}"; do
    expected+=("$share/icons/hicolor/${n}x${n}/apps/$app.png")
done

# --- the tree: everything expected is there, nothing else is -------------
for f in "${expected[@]}"; do
    [ -f "$f" ] || problem "not installed: ${f#"$prefix"/}"
done
metainfo_files=("$share"/metainfo/*.metainfo.xml)
metainfo=""
if [ ${#metainfo_files[@]} -ne 1 ] || [ ! -f "${metainfo_files[0]}" ]; then
    problem "expected exactly one *.metainfo.xml in ${datadir}/metainfo/, found: ${metainfo_files[*]#"$share"/metainfo/}"
else
    metainfo="${metainfo_files[0]}"
    expected+=("$metainfo")
fi
while IFS= read -r -d '' f; do
    known=0
    for e in "${expected[@]}"; do
        [ "$f" = "$e" ] && known=1 && break
    done
    [ $known -eq 1 ] || problem "unexpected file installed: ${f#"$prefix"/}"
done < <(find "$prefix" -type f -print0)

# --- the executable -------------------------------------------------------
if [ -f "$exe" ]; then
    [ -x "$exe" ] || problem "$bindir/$app is not executable"
    magic="$(od -An -tx1 -N4 "$exe" | tr -d ' \n')"
    [ "$magic" = 7f454c46 ] || problem "$bindir/$app is not an ELF program (starts with $magic)"
fi

# --- icons: PNG signature and the size in the IHDR chunk (bytes 16-23) ----
for n in "${icon_sizes[@]}"; do
    png="$share/icons/hicolor/${n}x${n}/apps/$app.png"
    [ -f "$png" ] || continue
    signature="$(od -An -tx1 -N8 "$png" | tr -d ' \n')"
    if [ "$signature" != 89504e470d0a1a0a ]; then
        problem "${png#"$prefix"/} is not a PNG file"
        continue
    fi
    read -r -a b < <(od -An -tu1 -j16 -N8 "$png")
    width=$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))
    height=$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))
    if [ "$width" -ne "$n" ] || [ "$height" -ne "$n" ]; then
        problem "${png#"$prefix"/} is ${width}x${height}, not ${n}x${n}"
    fi
done
svg="$share/icons/hicolor/scalable/apps/$app.svg"
[ -f "$svg" ] && ! grep -q '<svg' "$svg" && problem "${svg#"$prefix"/} holds no <svg> element"

# --- default settings: the source tree's, where the program looks ---------
# The installed program looks in <folder of the executable>/../share/kestrova-quillora/.
for ini in prefences.ini font.ini; do
    installed="$prefix/$bindir/../share/$app/$ini"
    if [ ! -f "$installed" ]; then
        problem "$ini is not in <folder of the executable>/../share/$app/ where the program looks for it"
    elif ! cmp -s "$installed" "$source_dir/app/$ini"; then
        problem "the installed $ini differs from app/$ini in the source tree"
    fi
done

# --- desktop entry --------------------------------------------------------
entry_value() { # entry_value KEY: the key's value in the [Desktop Entry] group
    awk -v key="$1" '
        /^\[/ { group = $0; next }
        group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$desktop"
}
has_item() { # has_item "a;b;" ITEM: ITEM is one of the ;-separated items
    case ";$1;" in *";$2;"*) return 0 ;; esac
    return 1
}
if [ -f "$desktop" ]; then
    if ! out="$(desktop-file-validate "$desktop" 2>&1)"; then
        printf '%s\n' "$out" >&2
        problem "desktop-file-validate rejects $app.desktop"
    elif grep -qiE '(error|warning):' <<<"$out"; then
        printf '%s\n' "$out" >&2
        problem "desktop-file-validate warns about $app.desktop"
    fi
    [ "$(entry_value Type)" = Application ] || problem "$app.desktop: Type is '$(entry_value Type)', not Application"
    [ "$(entry_value Exec)" = "$app %F" ] || problem "$app.desktop: Exec is '$(entry_value Exec)', not '$app %F'"
    [ "$(entry_value Icon)" = "$app" ] || problem "$app.desktop: Icon is '$(entry_value Icon)', not '$app'"
    [ "$(entry_value Terminal)" = false ] || problem "$app.desktop: Terminal is '$(entry_value Terminal)', not false"
    categories="$(entry_value Categories)"
    for c in Utility TextEditor; do
        has_item "$categories" "$c" || problem "$app.desktop: Categories '$categories' lacks $c"
    done
    mime="$(entry_value MimeType)"
    for m in text/plain text/html; do
        has_item "$mime" "$m" || problem "$app.desktop: MimeType '$mime' lacks $m"
    done
fi

# --- AppStream metainfo ---------------------------------------------------
element() { # element NAME [ATTRIBUTES]: the text of the first <NAME ATTRIBUTES>...</NAME>
    sed -n "s|.*<$1${2-}>\([^<]*\)</$1>.*|\1|p" "$metainfo" | head -n 1
}
if [ -n "$metainfo" ]; then
    if ! out="$(appstreamcli validate --no-net "$metainfo" 2>&1)"; then
        printf '%s\n' "$out" >&2
        problem "appstreamcli validate rejects ${metainfo##*/}"
    fi
    id="$(element id)"
    [ "${metainfo##*/}" = "$id.metainfo.xml" ] || problem "${metainfo##*/} is not named after its id '$id'"
    launchable="$(element launchable ' type="desktop-id"')"
    [ "$launchable" = "$app.desktop" ] ||
        problem "${metainfo##*/}: launchable '$launchable' is not the installed $app.desktop"
    binary="$(element binary)"
    [ "$binary" = "$app" ] || problem "${metainfo##*/}: provided binary '$binary' is not the installed $bindir/$app"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        problem "${metainfo##*/} has no release entry for the project version $version"
fi

if [ $problems -ne 0 ]; then
    echo "install_tree: $problems problem(s) in the installed tree" >&2
    exit 1
fi
echo "install_tree: the installed tree under a temporary prefix is complete and valid"
