# Sourced by the test and benchmark suites. suite_deps NAME PACKAGES... installs what is missing
# of tools/deps.sh's packages and PACKAGES, then hides, for the rest of the suite, every program
# on PATH that comes from an installed package outside them, their dependencies and a minimal
# Debian's own packages (Essential or required, apt, sudo and git): a stand-in of the same name
# comes first on PATH, says which package it stands for, and fails as a missing program does. So
# a suite that calls a program its lists leave out fails here as it would on a fresh machine,
# not only there. Programs that no package owns (a source install, pyenv's) stay as they are.
suite_deps() {
    local name=$1
    shift
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    # A suite run by another sees the whole PATH again, and installs with it.
    export SUITE_FULL_PATH="${SUITE_FULL_PATH:-$PATH}"
    PATH="$SUITE_FULL_PATH" bash "$root/tools/deps.sh" "$@"

    # The stand-ins are made again only when the packages, the lists or PATH changed.
    local dir="$root/build/hidden-programs/$name" key
    key=$(printf '%s\n' "$SUITE_FULL_PATH" "$@" |
        cat - "$root/tools/deps.sh" "${BASH_SOURCE[0]}" /var/lib/dpkg/status | cksum)
    key+=$(IFS=:; { stat -L -c '%n %Y' $SUITE_FULL_PATH 2>/dev/null || true; } | cksum)
    if [ "$(cat "$dir.key" 2>/dev/null)" != "$key" ]; then
        rm -rf "$dir"
        mkdir -p "$dir"
        PATH="$SUITE_FULL_PATH" suite_hidden_programs "$root" "$@" >"$dir.list"
        cat >"$dir.stub" <<STUB
#!/bin/sh
n=\${0##*/}
echo "\$n: not found: it comes from \$(sed -n "s/^\$n //p" '$dir.list'), which this suite's package lists leave out" >&2
exit 127
STUB
        chmod +x "$dir.stub"
        # One link to the stand-in for each hidden program, made by one process.
        perl -e 'my ($d, $s) = @ARGV;
            while (<STDIN>) { my ($n) = split; symlink($s, "$d/$n") or die "$n: $!\n" }' \
            "$dir" "$dir.stub" <"$dir.list"
        echo "$key" >"$dir.key"
    fi
    export PATH="$dir:$SUITE_FULL_PATH"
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
    local fields='${db:Status-Abbrev}\t${Package}\t${Essential}\t${Priority}\t${Provides}'
    fields+='\t${Depends}, ${Pre-Depends}\n'
    keep=$(dpkg-query -W -f="$fields" |
        awk -F'\t' -v want="$(bash "$root/tools/deps.sh" --list "$@") apt sudo git" '
        function bare(p) { sub(/\(.*/, "", p); gsub(/[ \t]/, "", p); sub(/:.*/, "", p); return p }
        $1 ~ /^ii/ {
            installed[$2] = 1
            deps[$2] = deps[$2] "," $6
            n = split($5, v, ",")
            for (i = 1; i <= n; i++) if (bare(v[i]) != "") providers[bare(v[i])] = \
                providers[bare(v[i])] " " $2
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
# programs CMake finds and keeps in its cache are the system's, never the suite's stand-ins.
# WERROR=ON (CI) or OFF sets CMAKE_COMPILE_WARNING_AS_ERROR; without it the build folder keeps
# the setting it has, so a later run rebuilds nothing.
configure_preset() {
    PATH="${SUITE_FULL_PATH:-$PATH}" cmake --preset "$@" \
        ${WERROR:+-DCMAKE_COMPILE_WARNING_AS_ERROR="$WERROR"}
}
