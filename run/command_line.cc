#include "run/command_line.h"

#include "dialogs/terminal_dialogs.h"
#include "ostrafel_version.h"
#include "run/conversion.h"
#include "run/conversion_run.h"
#include "textio/native_text.h"

namespace ostrafel {
namespace {

constexpr char16_t kUsage[] =
    u"usage: ostrafel [FILE...]\n"
    u"\n"
    u"Writes a POV-Ray include file beside each X3D FILE, named after it with\n"
    u"the ending .inc, and prints what it wrote.\n"
    u"Without FILE, asks for one file in a dialog.\n"
    u"\n"
    u"  -h, --help  show this text\n"
    u"  --version   print the version\n"
    u"  --          every argument after it is a FILE\n"
    u"\n"
    u"Exit status: 0 when every FILE was converted, 1 when any was not,\n"
    u"2 for a usage error.\n";

}  // namespace

int runProgram(const std::vector<std::u16string>& arguments, FileSystem& fileSystem,
               Console& console,
               const std::function<std::unique_ptr<UserDialogs>()>& platformDialogs,
               FileMessages fileMessages) {
  if (arguments.empty()) {
    auto dialogs = platformDialogs();
    ConversionRun(*dialogs, fileSystem).run();
    return kExitSuccess;
  }

  std::vector<std::u16string> files;
  bool optionsEnded = false;
  for (const std::u16string& argument : arguments) {
    if (!optionsEnded && argument == u"--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == u"-h" || argument == u"--help")) {
      console.write(ConsoleStream::output, kUsage);
      return kExitSuccess;
    } else if (!optionsEnded && argument == u"--version") {
      console.write(ConsoleStream::output, u"ostrafel " OSTRAFEL_VERSION "\n");
      return kExitSuccess;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == u'-') {
      console.write(ConsoleStream::error,
                    u"ostrafel: unknown option " + argument + u"\n" + kUsage);
      return kExitUsage;
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) {
    console.write(ConsoleStream::error, u"ostrafel: no FILE given\n" + std::u16string(kUsage));
    return kExitUsage;
  }

  std::unique_ptr<UserDialogs> shown;
  if (fileMessages == FileMessages::shownInDialogs) {
    shown = platformDialogs();
    shown->initDialogs();
  }
  int exitCode = kExitSuccess;
  for (const std::u16string& file : files) {
    const Conversion conversion = convertFile(fileSystem, file);
    // Every file ends with exactly one message: shown as the dialog run
    // shows it, or printed, a failure as "ostrafel: what: why".
    if (shown) {
      const RunMessage message = conversionMessage(conversion);
      shown->showMessage(message.title, message.text);
    } else if (conversion.converted()) {
      console.write(ConsoleStream::output,
                    terminalText(summaryText(conversion.baseName, conversion.pointDataCount)));
    } else {
      std::u16string line = u"ostrafel: " + failureText(conversion);
      if (conversion.error) line += u": " + errorText(conversion.error);
      console.write(ConsoleStream::error, line + u"\n");
    }
    if (!conversion.converted()) exitCode = kExitFailure;
  }
  return exitCode;
}

}  // namespace ostrafel
