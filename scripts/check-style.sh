#!/usr/bin/env bash
# Fails when a tracked .cpp/.h file is not laid out as .clang-format says, or when clang-tidy
# (the checks in .clang-tidy) reports anything in barcode/, cli/, picture/, tests/ or bench/.
# Translation units that passed before with the same source, the same project headers, the same
# compile command and the same configuration are not checked again (cache in build-tidy/passed).
# Usage: scripts/check-style.sh [--format-only]
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find barcode cli picture tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
fi

echo "== clang-format (${#files[@]} files)"
clang-format --dry-run -Werror "${files[@]}"

# --format-only: the layout check alone (seconds, where clang-tidy takes minutes).
[ "${1:-}" = "--format-only" ] && exit 0

echo "== clang-tidy"
build=build-tidy
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mkdir -p "$build/passed"

# Everything but the translation unit's own text that can change its findings.
context=$( { cat .clang-tidy; find barcode cli picture tests bench -name .clang-tidy -print0 | sort -z | xargs -0 -r cat;
             find barcode cli picture tests bench -name '*.h' -print0 | sort -z | xargs -0 -r cat;
             clang-tidy-14 --version; } | sha256sum | cut -d' ' -f1)

# The units to check, each with its cache key.
mapfile -t pending < <(python3 - "$build/compile_commands.json" "$context" "$build/passed" <<'PY'
import hashlib, json, os, sys
database, context, passed = sys.argv[1], sys.argv[2], sys.argv[3]
root = os.getcwd() + "/"
for entry in json.load(open(database)):
    path = entry["file"]
    relative = path[len(root):] if path.startswith(root) else path
    if relative.split("/")[0] not in ("barcode", "cli", "picture", "tests", "bench"):
        continue
    key = hashlib.sha256()
    key.update(context.encode())
    key.update(entry.get("command", " ".join(entry.get("arguments", []))).encode())
    key.update(open(path, "rb").read())
    digest = key.hexdigest()
    if not os.path.exists(os.path.join(passed, digest)):
        print(path + " " + digest)
PY
)

echo "${#pending[@]} translation units to check"
[ ${#pending[@]} -eq 0 ] && exit 0

# One clang-tidy per unit, two at a time; a unit with no finding is remembered as passed.
check_unit() {
  local path=$1 digest=$2 build=$3 out
  # The path-sensitive analyzer in its shallow mode (less inlining across calls): it keeps finding
  # what goes wrong within a function, in half the time of the deep mode on our largest units.
  if out=$(clang-tidy-14 -p "$build" --quiet -extra-arg=-Wno-unknown-warning-option \
    -extra-arg=-Xclang -extra-arg=-analyzer-config -extra-arg=-Xclang -extra-arg=mode=shallow "$path" 2>&1); then
    touch "$build/passed/$digest"
  else
    printf '%s\n' "$out" | grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Use -system-headers' >&2
    return 1
  fi
}
export -f check_unit
printf '%s\n' "${pending[@]}" | xargs -P "${TIDY_JOBS:-2}" -L 1 bash -c 'check_unit "$0" "$1" '"$build"
echo "clang-tidy: no findings"
