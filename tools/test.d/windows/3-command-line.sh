# Windows stage, part 3: the command line.
# The command line's exit codes and messages, and a chosen include under
# another spelling (for Windows the same file), which must not be written
# over.
wine 30 "$exe" "$(windows_path "$work/missing.x3d")" > "$work/out" 2> "$work/err" && code=0 || code=$?
check "a missing file exits 1" test "$code" = 1
err=$(tr -d '\r' < "$work/err")
check "and says so on standard error, with the cause (\"$err\")" \
  followed_by "$err" "ostrafel: cannot open $(windows_path "$work/missing.x3d"): "
# The include of a chosen «Gear.INC» is «Gear.inc»: for Windows the same
# file, which must not be written over.
printf 'chosen\r\n' > "$work/Gear.INC"
wine 30 "$exe" "$(windows_path "$work/Gear.INC")" > /dev/null 2> "$work/err" && code=0 || code=$?
check "a chosen include under another spelling exits 1" test "$code" = 1
err=$(tr -d '\r' < "$work/err")
check "and is not written over (\"$err\")" test "$err" = \
  "ostrafel: cannot write $(windows_path "$work/Gear.inc") over the chosen file"
check "its bytes are kept" test "$(cat "$work/Gear.INC")" = $'chosen\r'
check "and no Gear.inc appears" test ! -e "$work/Gear.inc"
wine 30 "$exe" --bogus > /dev/null 2>&1 && code=0 || code=$?
check "an unknown option exits 2" test "$code" = 2
