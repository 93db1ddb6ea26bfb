#include "run/command_line.h"

#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "dialogs/terminal_dialogs.h"
#include "ostrafel_version.h"
#include "run/conversion.h"
#include "run/conversion_run.h"
#include "console/console_text.h"
#include "text/native_text.h"

namespace ostrafel {
namespace {

constexpr char16_t kUsage[] =
    u"usage: ostrafel [--strict] [--povray 3.7|3.8] [--world] [--preview] [FILE...]\n"
    u"\n"
    u"Writes a POV-Ray include file beside each X3D FILE, named after it with\n"
    u"the ending .inc, and prints what it wrote.\n"
    u"Without FILE, asks for one file in a dialog.\n"
    u"A file in the layout of Blender's X3D exporter is read line by line; any\n"
    u"other (attributes in another order or on the Transform line, single\n"
    u"quotes, a scene on one line) is read as XML, and a note says so.\n"
    u"\n"
    u"  --strict    a warning (about an include that POV-Ray will refuse or that\n"
    u"              does not show the points as they are, or a mistake in the\n"
    u"              scene) fails the FILE, a note does not; the include is\n"
    u"              written all the same\n"
    u"  --povray 3.7\n"
    u"              an include that POV-Ray 3.7 loads as it is (and 3.8 too): the\n"
    u"              point array holds each radius r as <r, r, r>; the shapes are\n"
    u"              the same. The default, --povray 3.8, declares `array mixed`\n"
    u"              (3.7 for a program whose name holds povray37, such as\n"
    u"              ostrafel-povray37.exe)\n"
    u"  --world     each point where it lies in the world, its parent Transforms\n"
    u"              applied, and its radius as its x axis there (a note says so\n"
    u"              where a point has a parent); without it, the values as\n"
    u"              written, relative to a parent\n"
    u"  --preview   also a POV-Ray scene beside each include, FILE_preview.pov\n"
    u"              (FILE less its ending), that shows its seven shapes at once:\n"
    u"              povray FILE_preview.pov. It replaces only a scene that it wrote\n"
    u"  -h, --help  show this text\n"
    u"  --version   print the version\n"
    u"  --          every argument after it is a FILE\n"
    u"\n"
    u"Warnings go to standard error as \"ostrafel: warning: FILE: ...\", notes (how\n"
    u"the file was read) as \"ostrafel: note: FILE: ...\".\n"
    u"Exit status: 0 when every FILE was converted, 1 when any was not (or,\n"
    u"with --strict, had a warning), 2 for a usage error.\n";

// --version, with the licence after it as GNU tools print it; the copyright
// line is that of LICENSE.
constexpr char16_t kVersionText[] =
    u"ostrafel " OSTRAFEL_VERSION "\n"
    u"Copyright (c) 2026 the Ostrafel authors\n"
    u"License MIT: <https://opensource.org/licenses/MIT>\n"
    u"This is free software: you are free to change and redistribute it.\n"
    u"There is NO WARRANTY, to the extent permitted by law.\n";

// The conversion with its names as a terminal may show them: a name cannot
// drive the terminal it is printed to.
Conversion withPrintableNames(Conversion conversion) {
  for (std::u16string* name : {&conversion.inputPath, &conversion.baseName,
                               &conversion.outputPath, &conversion.earlierInputPath, &conversion.previewPath}) {
    *name = escapeControls(*name);
  }
  return conversion;
}

// The notes, then the warnings, of a conversion, one line each on standard
// error: "ostrafel: note: FILE: ..." and "ostrafel: warning: FILE: ...".
void printMessages(Console& console, const std::u16string& printedFile, const Conversion& conversion) {
  const auto print = [&](std::u16string_view kind, const std::vector<std::u16string>& texts) {
    for (const std::u16string& text : texts) {
      console.write(ConsoleStream::error, u"ostrafel: " + std::u16string(kind) + u": " + printedFile + u": " +
                                              escapeControls(text) + u"\n");
    }
  };
  print(u"note", conversion.notes);
  print(u"warning", conversion.warnings);
}

// The files of the command line, each with its one message.
int convertFiles(const std::vector<std::u16string>& files, FileSystem& fileSystem,
                 Console& console, UserDialogs* shown, PointArrayForm form, Positions positions,
                 bool strict, Preview preview) {
  ConversionSeries series(fileSystem);
  int exitCode = kExitSuccess;
  for (const std::u16string& file : files) {
    const Conversion conversion = series.convert(file, form, positions, preview);
    // Every file ends with exactly one message: shown as the dialog run
    // shows it, or printed, a failure as "ostrafel: what: why".
    if (shown) {
      const RunMessage message = conversionMessage(conversion);
      shown->showMessage(message.title, message.text);
    } else if (const Conversion printed = withPrintableNames(conversion); printed.converted()) {
      console.write(ConsoleStream::output,
                    terminalText(summaryText(printed.baseName, printed.pointDataCount)));
      if (!printed.previewPath.empty() && printed.pointDataCount > 0) {
        console.write(ConsoleStream::output, printed.previewPath + u" created\n");
      }
    } else {
      std::u16string line = u"ostrafel: " + failureText(printed);
      if (printed.error) line += u": " + errorText(printed.error);
      console.write(ConsoleStream::error, line + u"\n");
    }
    if (!shown) printMessages(console, escapeControls(file), conversion);
    // A note tells how the file was read: only warnings fail a strict run.
    if (!conversion.converted() || (strict && !conversion.warnings.empty())) exitCode = kExitFailure;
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

// What the command line asks for.
struct CommandLine {
  std::vector<std::u16string> files;
  bool strict = false;
  PointArrayForm form = PointArrayForm::mixed;
  Positions positions = Positions::asWritten;
  Preview preview = Preview::none;
};

// Sets the include's form from the value of --povray; false, with the usage
// error printed, for any value but 3.7 and 3.8.
bool setPovrayVersion(const std::u16string& version, Console& console, PointArrayForm& form) {
  if (version != u"3.7" && version != u"3.8") {
    console.write(ConsoleStream::error, u"ostrafel: --povray takes 3.7 or 3.8, not " +
                                            escapeControls(version) + u"\n" + kUsage);
    return false;
  }
  form = version == u"3.7" ? PointArrayForm::vectorsOnly : PointArrayForm::mixed;
  return true;
}

// Reads the options and files of `arguments` into `line`. Where the run
// ends with them (help, version, a usage error), its exit code, after what
// it printed.
std::optional<int> readArguments(const std::vector<std::u16string>& arguments, Console& console,
                                 CommandLine& line) {
  bool optionsEnded = false;
  bool versionNext = false;
  for (const std::u16string& argument : arguments) {
    if (versionNext || (!optionsEnded && argument.starts_with(u"--povray="))) {
      const std::u16string version = versionNext ? argument : argument.substr(9);
      versionNext = false;
      if (!setPovrayVersion(version, console, line.form)) return kExitUsage;
    } else if (!optionsEnded && argument == u"--povray") {
      versionNext = true;
    } else if (!optionsEnded && argument == u"--strict") {
      line.strict = true;
    } else if (!optionsEnded && argument == u"--world") {
      line.positions = Positions::world;
    } else if (!optionsEnded && argument == u"--preview") {
      line.preview = Preview::beside;
    } else if (!optionsEnded && argument == u"--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == u"-h" || argument == u"--help")) {
      console.write(ConsoleStream::output, kUsage);
      return kExitSuccess;
    } else if (!optionsEnded && argument == u"--version") {
      console.write(ConsoleStream::output, kVersionText);
      return kExitSuccess;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == u'-') {
      console.write(ConsoleStream::error,
                    u"ostrafel: unknown option " + escapeControls(argument) + u"\n" + kUsage);
      return kExitUsage;
    } else {
      line.files.push_back(argument);
    }
  }
  if (versionNext) {
    console.write(ConsoleStream::error,
                  u"ostrafel: --povray needs 3.7 or 3.8\n" + std::u16string(kUsage));
    return kExitUsage;
  }
  if (line.files.empty()) {
    console.write(ConsoleStream::error, u"ostrafel: no FILE given\n" + std::u16string(kUsage));
    return kExitUsage;
  }
  return std::nullopt;
}

int runCommandLine(const std::vector<std::u16string>& arguments, FileSystem& fileSystem,
                   Console& console,
                   const std::function<std::unique_ptr<UserDialogs>()>& platformDialogs,
                   FileMessages fileMessages, PointArrayForm form) {
  CommandLine line;
  line.form = form;
  if (const std::optional<int> exitCode = readArguments(arguments, console, line)) return *exitCode;
  std::unique_ptr<UserDialogs> shown;
  if (fileMessages == FileMessages::shownInDialogs) {
    shown = platformDialogs();
    shown->initDialogs();
  }
  return convertFiles(line.files, fileSystem, console, shown.get(), line.form, line.positions,
                      line.strict, line.preview);
}

}  // namespace

namespace {

// A fault of the program itself, which no input should cause: said on
// standard error and, in the dialog run, in a message box too, rather than
// left to end the process unexplained.
int internalError(Console& console, std::u16string what, UserDialogs* shown) {
  what = u"ostrafel: internal error: " + escapeControls(what);
  console.write(ConsoleStream::error, what + u"\n");
  if (shown) shown->showMessage(kInfoTitle, what);
  return kExitFailure;
}

}  // namespace

int runProgram(const std::vector<std::u16string>& arguments, FileSystem& fileSystem,
               Console& console,
               const std::function<std::unique_ptr<UserDialogs>()>& platformDialogs,
               FileMessages fileMessages, PointArrayForm form) {
  std::unique_ptr<UserDialogs> dialogs;
  try {
    // The dialog run always ends with exit code 0, whatever it could show.
    if (arguments.empty()) {
      dialogs = platformDialogs();
      ConversionRun(*dialogs, fileSystem, form).run();
      return kExitSuccess;
    }
    return checkedOutput(console, runCommandLine(arguments, fileSystem, console, platformDialogs,
                                                 fileMessages, form));
  } catch (const std::bad_alloc&) {
    throw;  // the caller says so without asking for more memory
  } catch (const std::exception& error) {
    return internalError(console, fromNative(error.what()), dialogs.get());
  } catch (...) {
    return internalError(console, u"an exception of unknown type", dialogs.get());
  }
}

}  // namespace ostrafel
