# Sourced by the test and benchmark suites. suite_deps NAME PACKAGES... installs what is missing
# of tools/deps.sh's packages and PACKAGES, then gives the rest of the suite a PATH without the
# programs that come from an installed package outside them, their dependencies and a minimal
# Debian's own packages (Essential or required, apt, sudo and git): one folder of links to
# every other program PATH finds. So a suite that calls a program its lists leave out fails here
# as it would on a fresh machine, not only there; bash says which package the program is in.
# Programs that no package owns (a source install, pyenv's) stay. The folder lies outside the
# tree, where another user (the install tests' "nobody") can read it too.
suite_deps() {
    local name=$1
    shift
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    # A suite run by another sees the whole PATH again, and installs with it.
    export SUITE_FULL_PATH="${SUITE_FULL_PATH:-$PATH}"
    PATH="$SUITE_FULL_PATH" bash "$root/tools/deps.sh" "$@"

    # The folder is made again only when the packages, the lists or PATH changed.
    local base="${TMPDIR:-/tmp}/suite-path-$(id -u)"
    mkdir -p "$base"
    chmod 755 "$base"
    [ -O "$base" ] || { echo "suite_deps: $base is not this user's" >&2; return 1; }
    local dir key
    dir="$base/$name-$(printf '%s' "$root" | cksum | cut -d' ' -f1)"
    key=$(printf '%s\n' "$SUITE_FULL_PATH" "$@" | cat - /var/lib/dpkg/status | cksum)
    key+=$(IFS=:; { stat -L -c '%n %Y' $SUITE_FULL_PATH 2>/dev/null || true; } | cksum)
    if [ "$(cat "$dir.key" 2>/dev/null)" != "$key" ]; then
        rm -rf "$dir"
        mkdir -p "$dir"
        PATH="$SUITE_FULL_PATH" suite_hidden_programs "$root" "$@" >"$dir.hidden"
        PATH="$SUITE_FULL_PATH" suite_programs | awk -v list="$dir.hidden" '
            BEGIN { while ((getline line < list) > 0) { split(line, f, " "); hidden[f[1]] = 1 } }
            { name = $0; sub(/.*\//, "", name) } !(name in hidden)' |
            perl -e 'my $d = shift; while (<STDIN>) { chomp; my ($n) = m{([^/]+)$};
                symlink($_, "$d/$n") or die "$n: $!\n" }' "$dir"
        chmod 755 "$dir"
        chmod 644 "$dir.hidden"
        echo "$key" >"$dir.key"
    fi
    export PATH="$dir" SUITE_HIDDEN="$dir.hidden"
    export -f command_not_found_handle
}

# What bash says of a program that is not found, naming its package when the suite hid it.
# Builtins only: any program it ran could be missing too.
command_not_found_handle() {
    local program package
    while read -r program package; do
        if [ "$program" = "$1" ]; then
            echo "$1: not found: it comes from $package, which this suite's package lists leave out" >&2
            return 127
        fi
    done <"${SUITE_HIDDEN:-/dev/null}"
    echo "$1: command not found" >&2
    return 127
}

# The program that each name on PATH runs, one path a line.
suite_programs() {
    local -A seen=()
    local dir f
    local IFS=:
    for dir in $PATH; do
        [ -d "$dir" ] || continue
        for f in "$dir"/*; do
            [ -z "${seen[${f##*/}]:-}" ] && [ -x "$f" ] && [ ! -d "$f" ] || continue
            seen[${f##*/}]=1
            echo "$f"
        done
    done
}

# suite_hidden_programs ROOT PACKAGES...: "program package" for each program that PATH finds
# first in a package outside the closure of the lists.
suite_hidden_programs() {
    local root=$1
    shift
    # The installed packages the lists bring: theirs, a minimal system's, and every dependency
    # (each alternative, and every provider of a virtual package).
    local keep
    keep=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Essential}\t${Priority}\t${Provides}\t${Depends}, ${Pre-Depends}\n' |
        awk -F'\t' -v want="$(bash "$root/tools/deps.sh" --list "$@") apt sudo git" '
        function bare(p) { sub(/\(.*/, "", p); gsub(/[ \t]/, "", p); sub(/:.*/, "", p); return p }
        $1 ~ /^ii/ {
            installed[$2] = 1
            deps[$2] = deps[$2] "," $6
            n = split($5, v, ",")
            for (i = 1; i <= n; i++) if (bare(v[i]) != "") providers[bare(v[i])] = providers[bare(v[i])] " " $2
            if ($3 == "yes" || $4 == "required") queue[++tail] = $2
        }
        END {
            n = split(want, w, /[ \n]+/)
            for (i = 1; i <= n; i++) if (w[i] != "") queue[++tail] = bare(w[i])
            for (head = 1; head <= tail; head++) {
                p = queue[head]
                if (p in seen) continue
                seen[p] = 1
                if (p in installed) print p
                if (p in providers) {
                    m = split(providers[p], q, " ")
                    for (j = 1; j <= m; j++) queue[++tail] = q[j]
                }
                m = split(deps[p], d, /[,|]/)
                for (j = 1; j <= m; j++) if (bare(d[j]) != "") queue[++tail] = bare(d[j])
            }
        }')

    # The owners of the program that each name on PATH runs.
    local -A real=()
    local f dir queries=()
    while read -r f; do
        case "${f##*/}" in *[][*?\\]*) continue ;; esac
        dir=${f%/*}
        [ -n "${real[$dir]:-}" ] || real[$dir]=$(readlink -f "$dir")
        queries+=("${real[$dir]}/${f##*/}")
        # Debian 12 merges /bin into /usr/bin, while packages name either.
        case "${real[$dir]}" in
        /usr/bin | /usr/sbin) queries+=("${real[$dir]#/usr}/${f##*/}") ;;
        /bin | /sbin) queries+=("/usr${real[$dir]}/${f##*/}") ;;
        esac
    done < <(suite_programs)
    ((${#queries[@]})) || return 0
    # Names that no package owns make dpkg-query fail; what it found is all that counts.
    { dpkg-query -S "${queries[@]}" 2>/dev/null || true; } |
        awk -v keep="$keep" '
        BEGIN { n = split(keep, k, "\n"); for (i = 1; i <= n; i++) kept[k[i]] = 1 }
        /^diversion/ { next }
        {
            i = index($0, ": /")
            name = substr($0, i + 2); sub(/.*\//, "", name)
            m = split(substr($0, 1, i - 1), owners, ", ")
            for (j = 1; j <= m; j++) {
                o = owners[j]; sub(/:.*/, "", o)
                if (o in kept) ok[name] = 1
                else if (!(name in first)) first[name] = o
            }
        }
        END { for (name in first) if (!(name in ok)) print name, first[name] }' | sort
}

# configure_preset PRESET [ARGS...]: cmake --preset PRESET with the whole PATH, so that the
# programs CMake finds and keeps in its cache are where the system has them, not the suite's
# links. WERROR=ON (CI) or OFF sets CMAKE_COMPILE_WARNING_AS_ERROR; without it the build folder
# keeps the setting it has, so a later run rebuilds nothing.
configure_preset() {
    PATH="${SUITE_FULL_PATH:-$PATH}" cmake --preset "$@" \
        ${WERROR:+-DCMAKE_COMPILE_WARNING_AS_ERROR="$WERROR"}
}
