# CHANGELOG.md as the Debian package's changelog: each "## VERSION (DATE)"
# an entry, each "- " item a "  * " line and its further lines below it.
#
#   awk -v package=ostrafel -v maintainer="NAME <ADDRESS>" -f debian_changelog.awk CHANGELOG.md
function end_entry(  command, date) {
  if (version == "") return
  command = "LC_ALL=C date -u -R -d " day
  command | getline date
  close(command)
  printf "\n -- %s  %s\n", maintainer, date
}
/^## [0-9.]+ \([0-9]+-[0-9]+-[0-9]+\)$/ {
  end_entry()
  version = $2
  day = substr($3, 2, length($3) - 2)
  printf "%s%s (%s) unstable; urgency=medium\n\n", (entries++ ? "\n" : ""), package, version
  next
}
version == "" { next }
/^- / { print "  * " substr($0, 3); next }
/^  [^ ]/ { print "    " substr($0, 3); next }
END { end_entry() }
