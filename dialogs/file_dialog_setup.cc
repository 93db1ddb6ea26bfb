/*
 * Turns the dialog's raw texts into what a chooser takes: the filter into a zero-separated list or
 * into pairs, the default path into a start folder and name. The functions share no state.
 * initialFile leans on isValidFileName to decide whether the name is kept.
 */
#include "dialogs/file_dialog_setup.h"

namespace ostrafel {

std::u16string windowsFilterList(const std::u16string& filter) {
  std::u16string list = filter;
  for (char16_t& c : list) {
    if (c == u'|') c = u'\0';
  }
  list.append(2, u'\0');
  return list;
}

std::vector<FilterPair> filterPairs(const std::u16string& filter) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = filter.find(u'|', start);
    parts.push_back(filter.substr(start, bar == std::u16string::npos ? bar : bar - start));
    if (bar == std::u16string::npos) break;
    start = bar + 1;
  }
  std::vector<FilterPair> pairs;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    pairs.push_back({parts[i], i + 1 < parts.size() ? parts[i + 1] : std::u16string()});
  }
  // Empty text still makes one empty part above, and so one blank pair, which must not reach a
  // chooser.
  if (filter.empty()) pairs.clear();
  return pairs;
}

InitialFile initialFile(const std::u16string& defaultFile) {
  InitialFile initial;
  const std::size_t backslash = defaultFile.rfind(u'\\');
  // A backslash at index 0 would leave an empty folder, so it stays in the name and
  // isValidFileName then refuses it.
  if (backslash != std::u16string::npos && backslash > 0) {
    initial.folder = defaultFile.substr(0, backslash);
    initial.name = defaultFile.substr(backslash + 1);
  } else {
    initial.name = defaultFile;
  }
  // Cut before the check, so an invalid character past the 259th does not cost the name.
  if (initial.name.size() > kFileNameBufferSize - 1) initial.name.resize(kFileNameBufferSize - 1);
  if (!isValidFileName(initial.name)) initial.name.clear();
  return initial;
}

bool isValidFileName(const std::u16string& name) {
  if (name.empty()) return false;
  for (const char16_t c : name) {
    if ((c >= 1 && c <= 31) || std::u16string_view(u"\"*/:<>?\\|").find(c) != std::u16string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace ostrafel
