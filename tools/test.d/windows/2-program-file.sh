# Windows stage, part 2: the program file.
# It is a GUI program (no console window) that needs only the
# DLLs of Windows itself.
x86_64-w64-mingw32-objdump -p "$exe" > "$work/headers"
check "a GUI program: no console window" grep -q 'Subsystem.*(Windows GUI)' "$work/headers"
check "it needs only the DLLs of Windows itself" \
  test -z "$(grep 'DLL Name' "$work/headers" | grep -iv -E ' (kernel32|user32|comctl32|comdlg32|ole32|shell32|msvcrt)\.dll$')"

