#include "run/command_line.h"

#include "dialogs/terminal_dialogs.h"
#include "ostrafel_version.h"
#include "run/conversion.h"
#include "run/conversion_run.h"
#include "textio/console_text.h"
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

// The conversion with its names as a terminal may show them: a name cannot
// drive the terminal it is printed to.
Conversion withPrintableNames(Conversion conversion) {
  for (std::u16string* name : {&conversion.inputPath, &conversion.baseName,
                               &conversion.outputPath, &conversion.earlierInputPath}) {
    *name = escapeControls(*name);
  }
  return conversion;
}

// The files of the command line, each with its one message.
int convertFiles(const std::vector<std::u16string>& files, FileSystem& fileSystem,
                 Console& console, UserDialogs* shown) {
  ConversionSeries series(fileSystem);
  int exitCode = kExitSuccess;
  for (const std::u16string& file : files) {
    const Conversion conversion = series.convert(file);
    // Every file ends with exactly one message: shown as the dialog run
    // shows it, or printed, a failure as "ostrafel: what: why".
    if (shown) {
      const RunMessage message = conversionMessage(conversion);
      shown->showMessage(message.title, message.text);
    } else if (const Conversion printed = withPrintableNames(conversion); printed.converted()) {
      console.write(ConsoleStream::output,
                    terminalText(summaryText(printed.baseName, printed.pointDataCount)));
    } else {
      std::u16string line = u"ostrafel: " + failureText(printed);
      if (printed.error) line += u": " + errorText(printed.error);
      console.write(ConsoleStream::error, line + u"\n");
    }
    if (!conversion.converted()) exitCode = kExitFailure;
  }
  return exitCode;
}

// Standard output that could not be written is a failure of its own: the
// user would otherwise lose the summaries without a word. A reader that
// went away (a closed pipe) chose not to read; that is no failure.
int checkedOutput(Console& console, int exitCode) {
  const std::error_code error = console.writeError(ConsoleStream::output);
  if (!error || error == std::errc::broken_pipe) return exitCode;
  console.write(ConsoleStream::error, u"ostrafel: write error: " + errorText(error) + u"\n");
  return kExitFailure;
}

int runCommandLine(const std::vector<std::u16string>& arguments, FileSystem& fileSystem,
                   Console& console,
                   const std::function<std::unique_ptr<UserDialogs>()>& platformDialogs,
                   FileMessages fileMessages) {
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
                    u"ostrafel: unknown option " + escapeControls(argument) + u"\n" + kUsage);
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
  return convertFiles(files, fileSystem, console, shown.get());
}

}  // namespace

int runProgram(const std::vector<std::u16string>& arguments, FileSystem& fileSystem,
               Console& console,
               const std::function<std::unique_ptr<UserDialogs>()>& platformDialogs,
               FileMessages fileMessages) {
  // The dialog run always ends with exit code 0, whatever it could show.
  if (arguments.empty()) {
    auto dialogs = platformDialogs();
    ConversionRun(*dialogs, fileSystem).run();
    return kExitSuccess;
  }
  return checkedOutput(console,
                       runCommandLine(arguments, fileSystem, console, platformDialogs, fileMessages));
}

}  // namespace ostrafel
