# Windows stage, part 1: the same include files as the Linux program.
# The same include files as the Linux program, byte for byte, for the
# examples, every corpus file (each also with every Transform a point, so
# that all eight sections are there) and a name beyond ASCII with a space,
# through the wide command line. Sourced by tools/test.d/50-windows.sh.
corpus=$(corpus_dir)
inputs=("$ostrafel_root"/examples/*.x3d)
if need_corpus "the corpus through the Windows program"; then
  inputs+=("$corpus"/*.x3d)
fi
mkdir -p "$work/linux" "$work/windows"
names=()
for input in "${inputs[@]}"; do
  name=$(basename "$input" .x3d)
  cp "$input" "$work/linux/$name.x3d"
  x3d_all_points "$input" "$work/linux/$name-points.x3d"
  names+=("$name" "$name-points")
done
# A name beyond ASCII, with a space, through the wide command line.
cp "$ostrafel_root/examples/curve.x3d" "$work/linux/kurv"$'\xc3\xa9'" 2023.x3d"
names+=("kurv"$'\xc3\xa9'" 2023")
cp "$work"/linux/*.x3d "$work/windows/"
linux_args=() windows_args=()
for name in "${names[@]}"; do
  linux_args+=("$work/linux/$name.x3d")
  windows_args+=("$(windows_path "$work/windows/$name.x3d")")
done
linux_code=0 windows_code=0
timeout 120 "$native" "${linux_args[@]}" > "$work/linux.out" 2> "$work/linux.err" || linux_code=$?
wine 120 "$exe" "${windows_args[@]}" > "$work/windows.out" 2> "$work/windows.err" || windows_code=$?
check "both exit $linux_code" test "$linux_code" = "$windows_code"
check "both print the same summaries" cmp -s "$work/linux.out" <(tr -d '\r' < "$work/windows.out")
# The notes and warnings name each file as it was given.
check "both print the same notes and warnings" \
  cmp -s <(grep -E '^ostrafel: (warning|note): ' "$work/linux.err" | without "$work/linux/" /dev/stdin) \
    <(tr -d '\r' < "$work/windows.err" | grep -E '^ostrafel: (warning|note): ' |
      without "$(windows_path "$work/windows/")" /dev/stdin)
check "the Windows lines end in CR LF" \
  test "$(grep -c $'\r$' "$work/windows.out")" = "$(wc -l < "$work/windows.out")"
identical=0
for name in "${names[@]}"; do
  if cmp -s "$work/linux/$name.inc" "$work/windows/$name.inc"; then
    identical=$((identical + 1))
  else
    echo "  $name.inc differs"
  fi
done
check "$identical of ${#names[@]} include files byte-identical" test "$identical" = "${#names[@]}"
check "no other file is left beside the includes" \
  test "$(ls "$work/windows" | wc -l)" = "$(ls "$work/linux" | wc -l)"
