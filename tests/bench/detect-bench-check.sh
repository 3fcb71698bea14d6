#!/usr/bin/env bash
# The detection benchmark's generator keeps its word: the same seed builds the
# same 1 MiB dump twice; the ground truth's checksums are those of the dump
# and of every file it names; the other pool of the same seed uses none of
# those files (the hold-back rule).
#   detect-bench-check.sh DETECT_BENCH_MAKE [SEED [POOL]]
# Exit 77 (skipped) where the fonts and icons are not installed.
set -euo pipefail
make=$1 seed=${2:-1} pool=${3:-tuning}
if [ ! -d /usr/share/fonts/X11/misc ] || [ ! -d /usr/share/fonts/X11/100dpi ] || [ ! -d /usr/share/icons/Tango ]; then
  echo "detect-bench-check: the X11 fonts or the Tango icons are not installed (tools/setup installs them)"
  exit 77
fi
# A slimmed system (a container image) may keep no documentation to surround them with.
if ! compgen -G '/usr/share/doc/*/copyright' >/dev/null || ! compgen -G '/usr/share/doc/*/*.gz' >/dev/null; then
  echo "detect-bench-check: /usr/share/doc holds no copyright or .gz files on this system"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for copy in a b; do
  "$make" --out "$scratch/$copy" --seed "$seed" --pool "$pool" --mib 1 >/dev/null
done
if ! diff -r "$scratch/a" "$scratch/b" >/dev/null; then
  echo "detect-bench-check: seed $seed built two different dumps" >&2
  exit 1
fi
truth=$(echo "$scratch"/a/*.truth)
dump=${truth%.truth}.bin
if [ "$(sha256sum <"$dump" | cut -d' ' -f1)" != "$(sed -n 's/^dump-sha256 //p' "$truth")" ]; then
  echo "detect-bench-check: the truth's checksum is not the dump's" >&2
  exit 1
fi
# source INDEX SHA256 PATH: sha256sum --check reads "SHA256  PATH".
if ! grep '^source ' "$truth" | cut -d' ' -f3- | sed 's/ /  /' | sha256sum --check --quiet; then
  echo "detect-bench-check: a file the truth names does not have its checksum" >&2
  exit 1
fi
other=$([ "$pool" = tuning ] && echo unseen || echo tuning)
"$make" --out "$scratch/c" --seed "$seed" --pool "$other" --mib 1 >/dev/null
shared=$(comm -12 <(grep -h '^source ' "$truth" | cut -d' ' -f4- | sort -u) \
                  <(grep -h '^source ' "$scratch"/c/*.truth | cut -d' ' -f4- | sort -u))
if [ -n "$shared" ]; then
  printf 'detect-bench-check: both pools use %s\n' "$shared" >&2
  exit 1
fi
echo "detect-bench-check: seed $seed, pool $pool: the same dump twice, its checksums right, no file shared with pool $other"
